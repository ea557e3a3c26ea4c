/*
 * Turns a zone into lists of tiles and placed models once, then draws from those lists each frame.
 * SetZone cuts ground and water greedily into rectangles and resolves the object models;
 * BeginFrame sets the view position that IsNear culls against and clears the counters, so it has
 * to come before a frame's draws. Tiles and bars end in DrawShape, which scales one shared unit
 * model. Models are cached in the painter, while effect pictures are cached for the renderer in a
 * file-wide store shared by all painters.
 */
#include "WorldPainter.h"

#include <algorithm>
#include <cmath>
#include "Common/Interface/Scene.h"
#include "Platform/Render.h"

namespace world {
namespace {

constexpr float TILE_THICKNESS = 0.1f;
constexpr int TILE_MAX_CELLS = 32;  // a side, so that far tiles drop out of the view
// CutGround halves this down to 2 when it looks for a square, so the sides tried are 8, 4 and 2.
constexpr int SLOPE_MAX_CELLS = 8;  // a side of a sloping tile
constexpr float SLOPE_TOLERANCE = 0.08f;  // how far a sloping tile may lie off the ground
constexpr float DEGREES = 3.14159265f / 180.0f;

constexpr char PICTURE_FOLDER[] = "Effect/";

// The effects' square and pictures on a renderer, made once for it (a few textures a window).
struct EffectPictures {
    // The renderer that the mesh and texture ids belong to; ids are used only while this matches.
    uint64_t qwSerial = 0;
    Platform::MeshId mesh = 0;
    std::map<std::string, Platform::TextureId> mapTexture;  // 0: the picture did not load
};
EffectPictures s_pictures;

EffectPictures& PicturesOn(Platform::Renderer* renderer) {
    if (s_pictures.qwSerial == renderer->Serial()) return s_pictures;
    // Another renderer cannot use the old ids, so all of them are forgotten, failed pictures
    // included, and those get a new try.
    s_pictures = EffectPictures{};
    s_pictures.qwSerial = renderer->Serial();
    Platform::MeshVertex v[4] = {};
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        v[i].position[0] = corners[i][0];
        v[i].position[1] = corners[i][1];
        v[i].normal[2] = 1.0f;
        v[i].uv[0] = corners[i][0] + 0.5f;
        v[i].uv[1] = 0.5f - corners[i][1];  // the picture's rows run from the top
        v[i].weights[0] = 255;
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    s_pictures.mesh = renderer->CreateMesh(v, 4, indices, 6);
    return s_pictures;
}

// The rotation that turns (0, 0, 1) to a unit normal.
Quaternion TiltTo(const Vector3& n) {
    // The cross product gives the axis to turn about, and its length is the sine of the angle. For
    // n = (0.6, 0, 0.8) the axis is +y, s is 0.6 and atan2(0.6, 0.8) is about 36.9 degrees.
    const Vector3 axis = Vector3(0, 0, 1).Cross(n);
    const float s = axis.Length();
    // An upright normal leaves no axis to divide by, and needs no turn.
    if (s < 1.0e-6f) return Quaternion::Identity();
    return Quaternion::AxisAngle(axis / s, std::atan2(s, n.z));
}

}  // namespace

// The placed objects point into the model cache, so they must go with it. Clearing the tried flag
// lets the unit shape load again later.
void WorldPainter::Release() {
    m_vecObject.clear();
    m_mapModel.clear();
    m_pUnit.Reset();
    m_bUnitTried = false;
}

Model* WorldPainter::UnitShape() {
    // Set before loading, so that a failure is logged once and not tried again at every draw.
    if (!m_bUnitTried) {
        m_bUnitTried = true;
        m_pUnit = MakeComponentRef<Model>("Model");
        if (m_pUnit && !m_pUnit->Load(UNIT_SHAPE_FOLDER, UNIT_SHAPE_FILE)) m_pUnit.Reset();
        if (!m_pUnit) m_pLog->Write(std::string("no unit shape ") + UNIT_SHAPE_FOLDER + "/" + UNIT_SHAPE_FILE + ": the ground and the effects are not drawn");
    }
    return m_pUnit.Get();
}

// Loads a model on first request and keeps the result under folder, file and clip. A failed load
// is kept as an empty entry, so it is logged once and later calls return null at once. A missing
// clip is only logged; the model is still used.
Model* WorldPainter::GetModel(const char* folder, const std::string& file, const std::string& clip) {
    const std::string key = std::string(folder) + "/" + file + "|" + clip;
    auto it = m_mapModel.find(key);
    if (it != m_mapModel.end()) return it->second.Get();
    ComponentRef<Model> model = MakeComponentRef<Model>("Model");
    if (model && !model->Load(folder, file.c_str())) model.Reset();
    if (model && !clip.empty() && !model->LoadAnimation(folder, clip.c_str())) {
        m_pLog->Write("no clip " + std::string(folder) + "/" + clip);
    }
    if (!model) m_pLog->Write("no model " + std::string(folder) + "/" + file);
    // Taken before the move below empties the local reference.
    Model* result = model.Get();
    m_mapModel.emplace(key, std::move(model));
    return result;
}

// Replaces everything cut from the previous zone. Cached models stay, since other zones may share
// them; the raw pointers in the placed list hold because entries leave the cache only in Release.
// An unbounded zone has no cells to cut and ends up with empty lists.
void WorldPainter::SetZone(const Zone& zone) {
    m_vecGround.clear();
    m_vecWater.clear();
    m_vecObject.clear();
    if (!zone.IsBounded()) return;
    CutGround(zone);
    CutWater(zone);
    for (const ZoneObject& o : zone.Objects()) {
        Model* model = GetModel("Object", o.strFile, "");
        if (!model) continue;
        Vector3 p = o.vPosition;
        if (o.bOnGround) p.z = zone.GroundHeight(p.x, p.y);
        // Scaling comes first, so it acts along the object's own axes before the turn and the
        // move.
        const Matrix4 world = Matrix4::Scaling(o.vScale) * Matrix4::World(p, Quaternion::RotationZ(o.fFacing * DEGREES));
        m_vecObject.push_back(Placed{model, world, p, o.dwTint});
    }
}

// Goes over the cells row by row and starts a tile at each one not yet covered. Sloping cells try
// to become a tilted square, flat ones grow into a rectangle, and the covered cells are marked so
// that no cell is drawn twice.
void WorldPainter::CutGround(const Zone& zone) {
    const int w = zone.Width(), h = zone.Height();
    auto corner = [&](int x, int y) { return zone.GroundHeight(static_cast<float>(x), static_cast<float>(y)); };
    // Exact equality is meant: a merged tile lies at a single height, so even a small difference
    // has to count as slope.
    auto flat = [&](int x, int y) {
        const float c = corner(x, y);
        return corner(x + 1, y) == c && corner(x, y + 1) == c && corner(x + 1, y + 1) == c;
    };
    auto same = [&](int x, int y, uint32_t colour, float z) {
        return flat(x, y) && zone.GroundColour(x, y) == colour && corner(x, y) == z;
    };
    std::vector<bool> used(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    auto at = [&](int x, int y) { return used[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
    // Whether the square's cells are free and of one colour, and its corners within reach of the plane
    // through its outer corners' mean slope.
    auto planar = [&](int x0, int y0, int side, uint32_t colour) {
        if (x0 + side > w || y0 + side > h) return false;
        const float c00 = corner(x0, y0), c10 = corner(x0 + side, y0), c01 = corner(x0, y0 + side), c11 = corner(x0 + side, y0 + side);
        const float fs = static_cast<float>(side);
        // Rise between opposite sides, averaged over both edges. With side 2, c00 = c01 = 0 and
        // c10 = c11 = 1, dzdx is (2 - 0) * 0.5 / 2 = 0.5 and dzdy is 0.
        const float dzdx = ((c10 + c11) - (c00 + c01)) * 0.5f / fs, dzdy = ((c01 + c11) - (c00 + c10)) * 0.5f / fs;
        const float mid = (c00 + c10 + c01 + c11) * 0.25f;
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i) {
                // The loops run over corners, one more than the cells on a side, so the last row
                // and column have no cell to check.
                if (i < side && j < side && (at(x0 + i, y0 + j) || zone.GroundColour(x0 + i, y0 + j) != colour)) return false;
                const float plane = mid + dzdx * (static_cast<float>(i) - fs * 0.5f) + dzdy * (static_cast<float>(j) - fs * 0.5f);
                if (std::fabs(corner(x0 + i, y0 + j) - plane) > SLOPE_TOLERANCE) return false;
            }
        return true;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (at(x, y)) continue;
            const uint32_t colour = zone.GroundColour(x, y);
            if (!flat(x, y)) {
                // Sloping ground: the largest square (up to SLOPE_MAX_CELLS a side) of one colour whose
                // corners all lie near one plane, as one tilted tile.
                int side = 1;
                // Stops at the first size that fits. A single cell is the fallback and is taken
                // without a planarity test, so every sloping cell gets covered.
                for (int s = SLOPE_MAX_CELLS; s > 1 && side == 1; s /= 2)
                    if (planar(x, y, s, colour)) side = s;
                const float fs = static_cast<float>(side);
                const float c00 = corner(x, y), c10 = corner(x + side, y), c01 = corner(x, y + side), c11 = corner(x + side, y + side);
                const float dzdx = ((c10 + c11) - (c00 + c01)) * 0.5f / fs, dzdy = ((c01 + c11) - (c00 + c10)) * 0.5f / fs;
                const Vector3 n = Vector3(-dzdx, -dzdy, 1.0f).Normalized();
                const Vector3 top(static_cast<float>(x) + fs * 0.5f, static_cast<float>(y) + fs * 0.5f, (c00 + c10 + c01 + c11) * 0.25f);
                // The square is lengthened along each slope so that it still spans its cells once
                // tilted: a slope of 0.75 needs a factor of 1.25. The centre is sunk half a
                // thickness along the normal, which puts the upper face, not the middle, on the
                // ground.
                const Matrix4 world =
                    Matrix4::Scaling(Vector3(fs * std::sqrt(1.0f + dzdx * dzdx), fs * std::sqrt(1.0f + dzdy * dzdy), TILE_THICKNESS)) *
                    Matrix4::World(top - n * (TILE_THICKNESS * 0.5f), TiltTo(n));
                // Half the diagonal of a square is about 0.71 of its side, so 0.75 covers it for
                // culling.
                m_vecGround.push_back(Tile{world, top, fs * 0.75f, colour});
                for (int j = y; j < y + side; ++j)
                    for (int i = x; i < x + side; ++i) used[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] = true;
                continue;
            }
            const float z = corner(x, y);
            // Grows to the right first, then downwards by whole rows; x1 and y1 are the last cells
            // included. A flat run of 40 cells becomes tiles of 32 and 8.
            int x1 = x;
            while (x1 + 1 < w && x1 + 1 - x < TILE_MAX_CELLS && !at(x1 + 1, y) && same(x1 + 1, y, colour, z)) ++x1;
            int y1 = y;
            for (bool grow = true; grow && y1 + 1 < h && y1 + 1 - y < TILE_MAX_CELLS;) {
                // One unfit cell refuses the whole row and also ends the outer loop, which keeps
                // the tile a rectangle.
                for (int i = x; i <= x1 && grow; ++i) grow = !at(i, y1 + 1) && same(i, y1 + 1, colour, z);
                if (grow) ++y1;
            }
            for (int j = y; j <= y1; ++j)
                for (int i = x; i <= x1; ++i) used[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] = true;
            const float sx = static_cast<float>(x1 - x + 1), sy = static_cast<float>(y1 - y + 1);
            const Vector3 top(static_cast<float>(x) + sx * 0.5f, static_cast<float>(y) + sy * 0.5f, z);
            const Matrix4 world = Matrix4::Scaling(Vector3(sx, sy, TILE_THICKNESS)) *
                                  Matrix4::Translation(top - Vector3(0, 0, TILE_THICKNESS * 0.5f));
            m_vecGround.push_back(Tile{world, top, std::sqrt(sx * sx + sy * sy) * 0.5f, colour});
        }
}

void WorldPainter::CutWater(const Zone& zone) {
    const float level = zone.WaterHeight();
    // The default level stands for no water at all.
    if (level <= NO_WATER) return;
    const int w = zone.Width(), h = zone.Height();
    std::vector<bool> wet(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    auto cell = [&](int x, int y) -> std::vector<bool>::reference { return wet[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float low = zone.GroundHeight(static_cast<float>(x), static_cast<float>(y));
            // The bits of k pick the other three corners: 1 is (1, 0), 2 is (0, 1), 3 is (1, 1).
            // The lowest corner decides, so the water sheet runs on into shore cells and the
            // rising ground hides its edge.
            for (int k = 1; k < 4; ++k)
                low = std::min(low, zone.GroundHeight(static_cast<float>(x + (k & 1)), static_cast<float>(y + (k >> 1))));
            cell(x, y) = low < level;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!cell(x, y)) continue;
            int x1 = x;
            while (x1 + 1 < w && x1 + 1 - x < TILE_MAX_CELLS && cell(x1 + 1, y)) ++x1;
            int y1 = y;
            for (bool grow = true; grow && y1 + 1 < h && y1 + 1 - y < TILE_MAX_CELLS;) {
                for (int i = x; i <= x1 && grow; ++i) grow = cell(i, y1 + 1);
                if (grow) ++y1;
            }
            // Clearing the flag marks a cell as covered, so no separate list is needed.
            for (int j = y; j <= y1; ++j)
                for (int i = x; i <= x1; ++i) cell(i, j) = false;
            const float sx = static_cast<float>(x1 - x + 1), sy = static_cast<float>(y1 - y + 1);
            const Vector3 top(static_cast<float>(x) + sx * 0.5f, static_cast<float>(y) + sy * 0.5f, level);
            const Matrix4 world = Matrix4::Scaling(Vector3(sx, sy, 0.05f)) * Matrix4::Translation(top - Vector3(0, 0, 0.025f));
            m_vecWater.push_back(Tile{world, top, std::sqrt(sx * sx + sy * sy) * 0.5f, WATER_COLOUR});
        }
}

void WorldPainter::BeginFrame(const Vector3& view, float distance) {
    m_vView = view;
    m_fDistance = distance;
    m_counts = WorldDrawCounts{};
}

// Compares squared distances on the ground plane only; height does not count. With a distance of
// 48 and a margin of 4, anything within 52 passes.
bool WorldPainter::IsNear(const Vector3& p, float margin) const {
    const float dx = p.x - m_vView.x, dy = p.y - m_vView.y, reach = m_fDistance + margin;
    return dx * dx + dy * dy <= reach * reach;
}

void WorldPainter::DrawGround() {
    for (const Tile& t : m_vecGround)
        if (IsNear(t.centre, t.radius)) DrawShape(t.world, t.colour, &m_counts.nGroundTiles);
}

void WorldPainter::DrawObjects() {
    for (const Tile& t : m_vecWater)
        if (IsNear(t.centre, t.radius)) DrawShape(t.world, t.colour, &m_counts.nWaterTiles);
    for (const Placed& o : m_vecObject) {
        // The margin allows for models that reach out from their position, as their real size is
        // not known here.
        if (!IsNear(o.position, 4.0f)) continue;
        // Placements of the same file share one model, so its state is set again before each
        // render.
        o.pModel->SetAnimation(nullptr);
        o.pModel->SetWorldMatrix(o.world);
        o.pModel->SetColour(o.dwTint);
        o.pModel->Render(0, 1, 1);
        ++m_counts.nObjects;
    }
}

// Draws nothing and counts nothing when the unit shape is missing. The counter may be null.
void WorldPainter::DrawShape(const Matrix4& world, uint32_t colour, int* counter) {
    Model* unit = UnitShape();
    if (!unit) return;
    unit->SetAnimation(nullptr);
    unit->SetWorldMatrix(world);
    unit->SetColour(colour);
    unit->Render(0, 1, 1);
    if (counter) ++*counter;
}

void WorldPainter::DrawBar(const Vector3& a, const Vector3& b, float width, uint32_t colour, int* counter) {
    const Vector3 d = b - a;
    const float length = d.Length();
    // Written as a negated test so that a NaN length is turned away along with a zero one.
    if (!(length > 1.0e-5f)) return;
    // The unit shape's x axis turned along the bar.
    const Vector3 u = d / length;
    Vector3 side = Vector3(0, 0, 1).Cross(u);
    // A vertical bar is parallel to z and gives no side direction, so y is used instead: for u =
    // (0, 0, -1) the side becomes (-1, 0, 0).
    if (side.LengthSq() < 1.0e-6f) side = Vector3(0, 1, 0).Cross(u);
    side.Normalize();
    const Vector3 up = u.Cross(side);
    const Vector3 mid = (a + b) * 0.5f;
    // The rows are the box's three axes, scaled, and then its middle. A bar from the origin to (4,
    // 0, 0) has (4, 0, 0) as its first row and (2, 0, 0) as its last.
    const Matrix4 world(u.x * length, u.y * length, u.z * length, 0, side.x * width, side.y * width, side.z * width, 0,
                        up.x * width, up.y * width, up.z * width, 0, mid.x, mid.y, mid.z, 1);
    DrawShape(world, colour, counter);
}

bool WorldPainter::DrawModel(const char* folder, const std::string& file, const std::string& clip, const Matrix4& world,
                             uint32_t colour, DWORD time, int* counter) {
    Model* model = GetModel(folder, file, clip);
    if (!model) return false;
    model->SetAnimation(nullptr);
    model->SetWorldMatrix(world);
    model->SetColour(colour);
    model->Render(time, 1, 1);
    if (counter) ++*counter;
    return true;
}

bool WorldPainter::DrawPicture(const std::string& file, const Matrix4& world, uint32_t colour, int* counter) {
    Platform::Renderer* renderer = m_pScene ? m_pScene->GetRenderer() : nullptr;
    if (!renderer) return false;
    EffectPictures& pictures = PicturesOn(renderer);
    // Inserts only on the first request for a file. A failed load stays as 0, so it is neither
    // loaded nor logged again on this renderer.
    auto [it, made] = pictures.mapTexture.try_emplace(file, 0);
    if (made) {
        it->second = renderer->LoadPicture(PICTURE_FOLDER + file);
        if (!it->second) m_pLog->Write("no picture " + std::string(PICTURE_FOLDER) + file + ": its effects are drawn plain");
    }
    if (!it->second || !pictures.mesh) return false;
    // Depth is not written, so a blended square does not block what is drawn behind it afterwards.
    renderer->DrawMesh(pictures.mesh, &world.m[0][0], 0, colour, it->second,
                       Platform::DRAW_BLEND | Platform::DRAW_UNLIT | Platform::DRAW_NO_DEPTH_WRITE);
    if (counter) ++*counter;
    return true;
}

void WorldPainter::DrawLabel(const Vector3& position, const std::string& text, uint32_t colour) {
    if (!m_pScene || text.empty()) return;
    const Vector3 screen = m_pScene->WorldToScreen(position);
    // Skips points outside the depth range, such as those behind the camera; a NaN depth fails the
    // test too.
    if (!(screen.z >= 0.0f && screen.z <= 1.0f)) return;
    const TextExtent extent = m_pScene->GetTextExtent(text.c_str());
    // Half the text's width is taken off to centre it: at x = 400, a text 60 wide starts at 370.
    m_pScene->DrawText(static_cast<int>(screen.x) - extent.cx / 2, static_cast<int>(screen.y), colour, text.c_str());
    ++m_counts.nLabels;
}

Matrix4 WorldPainter::CameraFacing() const {
    Matrix4 r;
    if (!m_pScene) return r;
    // The transpose of a rotation is its inverse, so this undoes the view's turn. The view's
    // translation is left out, and the caller supplies the position.
    const Matrix4& view = m_pScene->GetViewMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = view.m[j][i];
    return r;
}

}  // namespace world
