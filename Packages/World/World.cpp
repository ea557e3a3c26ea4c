// The world: the zone's ground and lights, the clock and the weather, and the frame.
#include "CWorld.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>
#include "Common/GlobalMemory.h"
#include "Common/Interface/Scene.h"
#include "Platform/Files.h"

namespace world {
namespace {

constexpr char MAP_FOLDER[] = "Map/";
constexpr char MAP_EXTENSION[] = ".map";
constexpr long long MAX_FILE_SIZE = 16LL << 20;
constexpr float FLOOR_CLEARANCE = 2.5f;  // a floor this far above the walker's height takes no click
constexpr float PICK_REACH = 400.0f;
constexpr int MAX_LIGHTS = 4;
constexpr int RAIN_DROPS = 160, SNOW_FLAKES = 120;
constexpr float WEATHER_BOX = 16.0f, WEATHER_HEIGHT = 12.0f;

// Names of zone and light files: plain names of the Map folder.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 63) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.') || name.find("..") != std::string::npos) return false;
    return true;
}

uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFFFF) / 16777216.0f; }

}  // namespace

CWorld::CWorld() {
    _ComponentReference(this);
    m_lightApplied = m_dayLight.At(m_dwClock);
}

// The creatures first: their destructors still call the effect, trace and magic services.
CWorld::~CWorld() {
    RemoveAllCreatures();
    RemoveGroundItems();
    RemoveMapObjects();
    ClearEffects();
    m_vecLights.clear();
    m_mapMarker.clear();
    m_areas.clear();
    m_painter.Release();
}

void CWorld::Init(Scene* scene, Camera* camera) {
    m_pScene = scene;
    m_pCamera = camera;
    m_painter.Bind(scene);
}

// ---- The zone

BOOL CWorld::LoadMap(const char* name, int flag) {
    const std::string zone = name ? name : "";
    if (flag == 1 && !zone.empty() && zone == m_strZoneName) {
        ReloadPlaces();
        return 1;
    }
    if (flag != 0) m_log.Write("LoadMap(" + zone + ", " + std::to_string(flag) + "): a full load");
    RemoveZoneThings();
    m_terrain.SetEnabled(1);
    m_pathFinder.Reset();
    m_zone.Reset();
    m_strZoneName.clear();
    m_log.ForgetZone();
    if (!ReadZone(zone)) {
        m_painter.SetZone(m_zone);
        return 0;
    }
    m_strZoneName = zone;
    // The path finder learns the zone here, so that no walk of the player waits for it, and on other
    // cores while the ground is cut: both only read the zone.
    std::jthread learner;
    if (m_bLearnOnLoad) {
        try {
            learner = std::jthread([this] { m_pathFinder.Learn(m_zone); });
        } catch (const std::system_error&) {
            m_pathFinder.Learn(m_zone);
        }
    }
    m_painter.SetZone(m_zone);
    if (learner.joinable()) learner.join();
    MakeMapObjects();
    PlaceNpcs();
    return 1;
}

bool CWorld::ReadZone(const std::string& name) {
    const std::string path = MAP_FOLDER + name + MAP_EXTENSION;
    if (!IsPlainName(name)) {
        m_log.Write("no zone may be named \"" + name.substr(0, 64) + "\"");
        return false;
    }
    std::string text, error;
    const long long size = Platform::FileSize(path);
    if (size < 0) {
        m_log.Write("no zone file " + path);
        return false;
    }
    if (size > MAX_FILE_SIZE || !Platform::ReadWholeFile(path, &text)) {
        m_log.Write("cannot read " + path);
        return false;
    }
    if (!m_zone.Parse(text, &error)) {
        m_log.Write(path + ": " + error);
        return false;
    }
    return true;
}

// What flag 1 makes again: the map's function entities and doors, and its NPCs.
void CWorld::ReloadPlaces() {
    RemoveMapObjects();
    MakeMapObjects();
    PlaceNpcs();
}

void CWorld::RemoveZoneThings() {
    RemoveAllCreatures();
    RemoveGroundItems();
    RemoveMapObjects();
    ClearEffects();
    m_lstDamage.clear();
    m_traceEffect.Clear();
    m_vecLights.clear();
    m_areas.clear();
}

void CWorld::Clear() {
    RemoveAllCreatures();
    RemoveGroundItems();
    ClearEffects();
    m_lstDamage.clear();
    m_vecLights.clear();
}

void CWorld::LoadLight(const char* file) {
    const std::string name = file ? file : "";
    const std::string path = MAP_FOLDER + name;
    std::string text, error;
    if (!IsPlainName(name) || Platform::FileSize(path) < 0 || Platform::FileSize(path) > MAX_FILE_SIZE ||
        !Platform::ReadWholeFile(path, &text)) {
        m_log.Write("no light file " + path.substr(0, 80) + ": the light stays");
        return;
    }
    if (!m_dayLight.Parse(text, &error)) m_log.Write(path + ": " + error + "; the light stays");
    m_lightApplied = m_dayLight.At(m_dwClock);
}

void CWorld::AddArea(AreaRegion* region, int id) {
    if (region) m_areas.push_back({std::unique_ptr<AreaRegion>(region), id});
}

int CWorld::GetArea(int x, int y, DWORD info[3]) {
    for (const Area& area : m_areas) {
        if (area.nId != 0 && area.pRegion->Contains(x, y)) {
            if (info) {
                info[0] = static_cast<DWORD>(area.nId);
                info[1] = info[2] = 0;
            }
            return area.nId;
        }
    }
    return 0;
}

void CWorld::SetClock(BYTE hour, BYTE minute, DWORD msPerMinute) {
    m_dwClock = static_cast<DWORD>(hour % 24) * 60 + minute % 60;
    m_dwMsPerMinute = msPerMinute;
    m_dwClockRest = 0;
}

void CWorld::UpdateClock(DWORD elapsed) {
    if (!m_dwMsPerMinute) return;
    m_dwClockRest += elapsed;
    m_dwClock = (m_dwClock + m_dwClockRest / m_dwMsPerMinute) % MINUTES_PER_DAY;
    m_dwClockRest %= m_dwMsPerMinute;
}

DWORD CWorld::GetValue(BYTE key) {
    auto it = m_mapValue.find(key);
    return it == m_mapValue.end() ? 0 : it->second;
}

// ---- The frame

void CWorld::Update(DWORD elapsed) {
    if (m_bUpdating) {
        m_log.Once("nested update", "Update called from inside Update: ignored");
        return;
    }
    m_bUpdating = true;
    UpdateCreatures(elapsed);
    UpdateEffects(elapsed);
    m_traceEffect.Update(elapsed);
    UpdateClock(elapsed);
    m_dwWeatherTime += elapsed;
    m_bUpdating = false;
}

void CWorld::Render() {
    if (m_bRendering) {
        m_log.Once("nested render", "Render called from inside Render: ignored");
        return;
    }
    m_bRendering = true;
    m_painter.BeginFrame(m_terrain.GetViewPosition(), ViewDistance());
    // The zone is lit by its own light alone: the scene's ambient gives way to it while the zone is drawn.
    float sceneAmbient[3] = {0.0f, 0.0f, 0.0f};
    if (m_pScene) {
        m_pScene->GetAmbientLight(&sceneAmbient[0], &sceneAmbient[1], &sceneAmbient[2]);
        m_pScene->SetAmbientLight(0.0f, 0.0f, 0.0f);
    }
    ApplyLights();
    if (m_pScene) m_pScene->SetBackground(SkyColour());
    if (m_terrain.IsEnabled()) m_painter.DrawGround();
    m_painter.DrawObjects();
    DrawPlaces();
    RenderEffects();
    m_traceEffect.Draw(m_painter);
    DrawWeather();
    RenderCreatures();
    RenderTexts();
    if (m_pScene) m_pScene->SetAmbientLight(sceneAmbient[0], sceneAmbient[1], sceneAmbient[2]);
    m_bRendering = false;
}

// The world option chooses how far the World draws: 1 near, 2 far, anything else between.
float CWorld::ViewDistance() const {
    switch (m_nOption) {
    case 1: return 32.0f;
    case 2: return 80.0f;
    default: return 48.0f;
    }
}

void CWorld::ApplyLights() {
    m_lightApplied = m_dayLight.At(m_dwClock);
    int index = 0;
    if (!m_pSun) m_pSun = MakeComponentRef<Light>("Light");
    if (m_pSun) {
        m_pSun->SetDirectionalType();
        m_pSun->SetAmbient(m_lightApplied.dwAmbient);
        m_pSun->SetDiffuse(m_lightApplied.dwSun);
        m_pSun->SetSpecular(m_lightApplied.dwSun);
        m_pSun->SetDirection(m_lightApplied.vDirection);
        m_pSun->Apply(index++);
    }
    for (const ComponentRef<Light>& light : m_vecLights)
        if (light && index < MAX_LIGHTS) light->Apply(index++);
    // The zone's lamps nearest the view, as many as there is room for.
    std::vector<std::pair<float, const ZoneLamp*>>& near = m_vecNearLamps;
    near.clear();
    const Vector3 view = m_terrain.GetViewPosition();
    for (const ZoneLamp& lamp : m_zone.Lamps()) {
        const Vector3 d = lamp.vPosition - view;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        if (distance < lamp.fRange + ViewDistance()) near.push_back({distance, &lamp});
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < near.size() && i < 2 && index < MAX_LIGHTS; ++i) {
        if (!m_apLamp[i]) m_apLamp[i] = MakeComponentRef<Light>("Light");
        Light* lamp = m_apLamp[i].Get();
        if (!lamp) break;
        lamp->SetPointType();
        lamp->SetAmbient(0);
        lamp->SetDiffuse(near[i].second->dwColour);
        lamp->SetSpecular(near[i].second->dwColour);
        lamp->SetRange(near[i].second->fRange);
        lamp->SetAttenuation(0.15f);
        lamp->SetPosition(near[i].second->vPosition);
        lamp->Apply(index++);
    }
    m_painter.Counts().nLights = index;
}

// The sky of the hour, greyed under rain and snow outdoors.
uint32_t CWorld::SkyColour() const {
    const uint32_t sky = m_lightApplied.dwSky;
    if (!OutdoorZone() || (m_btWeather != 1 && m_btWeather != 2)) return sky;
    const float r = static_cast<float>((sky >> 16) & 0xFF), g = static_cast<float>((sky >> 8) & 0xFF), b = static_cast<float>(sky & 0xFF);
    const float grey = r * 0.3f + g * 0.59f + b * 0.11f;
    auto channel = [&](float c) { return static_cast<uint32_t>(c + (grey - c) * 0.6f + 0.5f) & 0xFF; };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// Rain and snow fall in a box that follows the view, each drop on its own track.
void CWorld::DrawWeather() {
    if (!OutdoorZone() || (m_btWeather != 1 && m_btWeather != 2)) return;
    const bool rain = m_btWeather == 1;
    const Vector3 view = m_terrain.GetViewPosition();
    const float speed = rain ? 14.0f : 1.5f;
    const int count = rain ? RAIN_DROPS : SNOW_FLAKES;
    const float seconds = static_cast<float>(m_dwWeatherTime) * 0.001f;
    for (int i = 0; i < count; ++i) {
        const uint32_t h = Hash(static_cast<uint32_t>(i), 0x5EED);
        const float fall = std::fmod(seconds * speed + Unit(h) * WEATHER_HEIGHT, WEATHER_HEIGHT);
        Vector3 p(view.x + (Unit(Hash(h, 1)) - 0.5f) * WEATHER_BOX * 2.0f, view.y + (Unit(Hash(h, 2)) - 0.5f) * WEATHER_BOX * 2.0f,
                  view.z + WEATHER_HEIGHT - fall);
        if (rain) {
            m_painter.DrawBar(p, p + Vector3(0.05f, 0.0f, -0.6f), 0.03f, 0x90B0C8FF, &m_painter.Counts().nWeather);
        } else {
            p.x += std::sin(seconds + static_cast<float>(i)) * 0.4f;
            m_painter.DrawShape(Matrix4::Scaling(Vector3(0.08f, 0.08f, 0.08f)) * Matrix4::Translation(p), 0xE8FFFFFF,
                                &m_painter.Counts().nWeather);
        }
    }
}

// ---- The ground

bool CWorld::OnGrid(int x, int y, const char* what) {
    if (m_zone.OnGrid(x, y)) return true;
    m_log.Once("zone:offgrid:", what, [&] {
        return std::string(what) + ": the cell " + std::to_string(x) + "," + std::to_string(y) + " lies off the zone's grid";
    });
    return false;
}

bool CWorld::CellOf(const Vector3& p, int* x, int* y, const char* what) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1.0e6f || std::fabs(p.y) > 1.0e6f) {
        m_log.Once("zone:badpoint:", what, [&] { return std::string(what) + ": a point no cell holds"; });
        return false;
    }
    *x = static_cast<int>(std::floor(p.x));
    *y = static_cast<int>(std::floor(p.y));
    return OnGrid(*x, *y, what);
}

inline float CWorld::HeightAt(const Vector3* position) {
    if (!position) return 0.0f;
    // A point on the grid, where every walker is: its cell is the point truncated.
    const float px = position->x, py = position->y;
    if (m_zone.IsBounded() && px >= 0.0f && py >= 0.0f && px < static_cast<float>(m_zone.Width()) &&
        py < static_cast<float>(m_zone.Height())) {
        int found = 0;
        const float height = m_zone.HeightInCell(static_cast<int>(px), static_cast<int>(py), px, py, m_nLayer, &found);
        m_terrain.SetFoundLayer(static_cast<BYTE>(found));
        return height;
    }
    // Off the grid (logged once) or without one, the ground answers; a layer the zone has cannot be
    // stood on off its grid.
    int x = 0, y = 0;
    if (m_zone.IsBounded()) CellOf(*position, &x, &y, "GetHeight");
    const bool keep = !m_zone.IsBounded() || m_nLayer >= m_zone.LayerCount();
    m_terrain.SetFoundLayer(static_cast<BYTE>(keep ? m_nLayer : 0));
    return m_zone.GroundHeight(px, py);
}

float CWorld::GetStepHeight(int layer, const Vector3* position, BYTE* found, StepCell* cell) {
    CWorld::SetLayer(layer);
    // Still in the kept cell (the point less its corner exactly in [0, 1) each way, so truncated to
    // the cell and on the grid) on the same layer of the same zone: what the cell keeps answers.
    if (cell && position && cell->dwZone == m_zone.Serial() && !cell->bByPoint && cell->btLayer == m_nLayer) {
        const float fx = position->x - static_cast<float>(cell->x), fy = position->y - static_cast<float>(cell->y);
        if (fx >= 0.0f && fx < 1.0f && fy >= 0.0f && fy < 1.0f) {
            const float* c = cell->afCorner;
            const float height = cell->bGround ? Zone::Bilinear(c[0], c[1], c[2], c[3], fx, fy) : c[0];
            m_terrain.SetFoundLayer(cell->btFound);
            *found = cell->btFound;
            m_nLayer = cell->btFound;
            return height;
        }
    }
    float height;
    const float px = position ? position->x : 0.0f, py = position ? position->y : 0.0f;
    if (cell && position && m_zone.IsBounded() && px >= 0.0f && py >= 0.0f && px < static_cast<float>(m_zone.Width()) &&
        py < static_cast<float>(m_zone.Height())) {
        // On the grid, as in HeightAt; a step in the walker's last cell on the same layer reads what the
        // cell left, unless the point decides there.
        const int x = static_cast<int>(px), y = static_cast<int>(py);
        if (cell->dwZone != m_zone.Serial() || cell->x != x || cell->y != y || cell->btLayer != m_nLayer)
            m_zone.FillStepCell(x, y, m_nLayer, cell);
        if (cell->bByPoint) {
            int standing = 0;
            height = m_zone.HeightInCell(x, y, px, py, m_nLayer, &standing);
            m_terrain.SetFoundLayer(static_cast<BYTE>(standing));
        } else {
            const float* c = cell->afCorner;
            height = cell->bGround ? Zone::Bilinear(c[0], c[1], c[2], c[3], px - static_cast<float>(x), py - static_cast<float>(y))
                                   : c[0];
            m_terrain.SetFoundLayer(cell->btFound);
        }
    } else {
        height = HeightAt(position);
    }
    *found = m_terrain.GetLayer();
    CWorld::SetLayer(*found);
    return height;
}

float CWorld::GetHeight(const Vector3* position) { return HeightAt(position); }

BOOL CWorld::IsWalkable(int x, int y, int layer) {
    if (layer == -1) layer = m_nLayer;
    if (!OnGrid(x, y, "IsWalkable")) return 0;
    return m_zone.IsWalkable(x, y, layer, false) ? 1 : 0;
}

BOOL CWorld::CheckCollision(const Vector3& newPosition, const Vector3& oldPosition) {
    int x = 0, y = 0;
    if (!CellOf(newPosition, &x, &y, "CheckCollision")) return 1;
    if (!m_zone.IsBounded()) return m_zone.IsWalkable(x, y, m_nLayer, false) ? 0 : 1;
    int ox = 0, oy = 0;
    if (!CellOf(oldPosition, &ox, &oy, "CheckCollision")) return m_zone.IsWalkable(x, y, m_nLayer, false) ? 0 : 1;
    return PathFinder::IsClear(m_zone, oldPosition, newPosition, m_nLayer, false, nullptr) ? 0 : 1;
}

int CWorld::FindPath(const Vector3& from, const Vector3& goal, Vector3** points, int mounted) {
    if (!points) return 0;
    *points = nullptr;
    int x = 0, y = 0;
    if (!CellOf(from, &x, &y, "FindPath") || !CellOf(goal, &x, &y, "FindPath")) return 0;
    std::vector<Vector3> way;
    if (!m_pathFinder.Find(m_zone, from, m_nLayer, goal, mounted != 0, &way) || way.empty()) return 0;
    void* block = GlobalMemory.Alloc(sizeof(Vector3) * way.size());
    if (!block) {
        m_log.Write("FindPath: no memory for " + std::to_string(way.size()) + " way points");
        return 0;
    }
    auto* array = static_cast<Vector3*>(block);
    for (size_t i = 0; i < way.size(); ++i) new (&array[i]) Vector3(way[i]);
    *points = array;
    return static_cast<int>(way.size());
}

// The first floor the ray goes down through, over the cells it crosses in order; floors well above the
// walker are looked through, so that a click inside a house reaches its ground floor.
int CWorld::GetFloorIndex(BYTE layer, float z, int mouseX, int mouseY, Vector3* groundPoint) {
    if (!m_pScene) return 0;
    Vector3 origin, direction;
    m_pScene->GetPickRay(mouseX, mouseY, &origin, &direction);
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) || !(direction.z < -1.0e-6f))
        return 0;
    if (!m_zone.IsBounded()) {
        const float t = (z - origin.z) / direction.z;
        if (!(t >= 0.0f)) return 0;
        Vector3 point = origin + direction * t;
        point.z = m_zone.GroundHeight(point.x, point.y);
        if (groundPoint) *groundPoint = point;
        return layer + 1;
    }
    const float ceiling = z + FLOOR_CLEARANCE;
    // Along the ray in steps of a fraction of a cell: the first step that passes below a floor.
    const float horizontal = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const float step = 0.25f / std::max(horizontal, 0.25f);
    Vector3 previous = origin;
    for (float t = step; t <= PICK_REACH; t += step) {
        const Vector3 p = origin + direction * t;
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        if (!m_zone.OnGrid(x, y)) {
            previous = p;
            continue;
        }
        for (int l = m_zone.LayerCount() - 1; l >= 0; --l) {
            if (!(m_zone.Flags(x, y, l) & CELL_FLOOR)) continue;
            const float h = l == 0 ? m_zone.GroundHeight(p.x, p.y) : m_zone.CellHeight(x, y, l);
            if ((l > 0 && h > ceiling) || p.z > h || previous.z < h) continue;
            // Between the two steps the ray met the floor.
            const float share = previous.z - p.z > 1.0e-6f ? (previous.z - h) / (previous.z - p.z) : 1.0f;
            Vector3 point = previous + (p - previous) * share;
            point.z = h;
            if (groundPoint) *groundPoint = point;
            return l + 1;
        }
        previous = p;
    }
    return 0;
}

// Flattens onto the floor under the position, along the sun.
void CWorld::ProjectShadowAt(const Vector3& position) {
    if (!m_pScene) return;
    float h = m_zone.GroundHeight(position.x, position.y);
    int x = 0, y = 0;
    if (m_zone.IsBounded() && std::isfinite(position.x) && std::isfinite(position.y) && std::fabs(position.x) < 1.0e6f &&
        std::fabs(position.y) < 1.0e6f) {
        x = static_cast<int>(std::floor(position.x));
        y = static_cast<int>(std::floor(position.y));
        for (int l = m_zone.LayerCount() - 1; l > 0; --l) {
            const float floor = m_zone.CellHeight(x, y, l);
            if ((m_zone.Flags(x, y, l) & CELL_FLOOR) && floor <= position.z + 0.5f) {
                h = floor;
                break;
            }
        }
    }
    Vector3 d = m_lightApplied.vDirection;
    if (d.z > -0.3f) d.z = -0.3f;
    const float sx = d.x / d.z, sy = d.y / d.z;
    const float lift = h + 0.02f;
    m_pScene->SetShadowMatrix(Matrix4(1, 0, 0, 0, 0, 1, 0, 0, -sx, -sy, 0, 0, sx * lift, sy * lift, lift, 1));
}

IComponent* CreateWorld() { return new (std::nothrow) CWorld; }

}  // namespace world
