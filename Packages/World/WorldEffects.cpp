// The world's effects: named effects at points and on creatures, missiles with their magics, marker
// effects, floating damage numbers, the weapon traces, and how all of them are drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "CWorld.h"
#include "Common/Interface/Scene.h"
#include "Platform/Files.h"
#include "Platform/Text.h"

namespace world {
namespace {

// Loads effect descriptions by name, runs them as timed records and draws them each frame. Running
// effects enter m_lstEffect through Start, UpdateEffects ages and moves them, and RenderEffects
// turns their age into a time for DrawEffect; marker effects are kept apart in m_mapMarker. A
// missile also owns a magic that its caster and target point to, so its end goes through EndMagic,
// which calls back into creatures. For that reason finished effects are moved out of the list
// before a creature is called. Damage numbers and weapon trace segments age in the same way and
// are dropped when their time is up.
constexpr char EFFECT_FOLDER[] = "Effect/";
constexpr char EFFECT_INDEX[] = "Effect/effects.txt";
constexpr long long MAX_EFFECT_FILE = 1 << 20;
// The shortest flight of a missile. It also keeps dwTravel above zero, which UpdateEffects divides
// by.
constexpr DWORD MISSILE_MIN_MS = 100;
constexpr DWORD DAMAGE_MS = 1000;
constexpr float PI = 3.14159265f;

// Mixes two numbers into one that looks random but is the same for the same input. DrawEffect
// relies on this: a particle gets its direction again each frame without anything being stored for
// it.
uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x85EBCA6Bu ^ (b * 0xC2B2AE35u + 0x27D4EB2Fu);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return h;
}
// Tests of the real program follow the effects started: one line "effect <name>" (UTF-8) for each,
// appended to the file that VD_WORLD_TRACE names and flushed at once.
void TraceStart(const std::string& name) {
    // Opened once, at the first effect started. If the variable is unset or empty the pointer
    // stays null and later calls return at once.
    static FILE* const file = [] {
        const char* path = std::getenv("VD_WORLD_TRACE");
        return path && *path ? Platform::OpenFile(path, "ab") : nullptr;
    }();
    if (!file) return;
    const std::string line = "effect " + Platform::Cp949ToUtf8(name) + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}

// Takes the low 24 bits, which a float holds exactly, and divides by 2^24, so the result runs from
// 0 up to but not including 1. For example 0x800000 gives 0.5.
float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFFFF) / 16777216.0f; }

// The alpha of a colour times a share, and the tint's colour over it.
uint32_t Faded(uint32_t colour, uint32_t tint, float share) {
    // Multiplies one 8-bit channel of both colours, with 255 counting as one, and puts it back at
    // its place; a tint of 0xFF leaves the channel as it was.
    auto channel = [](uint32_t c, uint32_t t, int shift) {
        return (((c >> shift) & 0xFF) * ((t >> shift) & 0xFF) / 255) << shift;
    };
    // The share is clamped, so callers may pass more than 1 for "not fading yet". Colour alpha
    // 0xC0 (192) with tint alpha 0xFF and share 0.5 gives 96, or 0x60.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(((colour >> 24) * (tint >> 24)) / 255) * std::clamp(share, 0.0f, 1.0f));
    return (alpha << 24) | channel(colour, tint, 16) | channel(colour, tint, 8) | channel(colour, tint, 0);
}

// A plain ring for a marker effect whose file is missing.
std::shared_ptr<const EffectDesc> MarkerRing() {
    // Built on first use and shared by all the markers that need it, hence const. At 90 degrees a
    // second over 2000 ms the ring makes half a turn.
    static const std::shared_ptr<const EffectDesc> ring = [] {
        auto desc = std::make_shared<EffectDesc>();
        desc->dwLength = 2000;
        EffectElement e;
        e.kind = EffectElementKind::Decal;
        e.dwColour = 0xC0FFFFFF;
        e.fSize = 0.8f;
        e.fSpin = 90.0f;
        e.dwFrom = 0;
        e.dwTo = 2000;
        desc->vecElements.push_back(e);
        return desc;
    }();
    return ring;
}

}  // namespace

// ---- The effects' files

std::shared_ptr<const EffectDesc> CWorld::FindEffectDesc(const char* name) {
    if (!name || !*name) return nullptr;
    // The cache also holds null for a name that failed, so a missing or broken file is looked for
    // and logged once, not at each start.
    auto it = m_mapEffectDesc.find(name);
    if (it != m_mapEffectDesc.end()) return it->second;
    if (!m_bEffectIndexRead) {
        // Set before the read, so an index that is missing or cannot be read is not tried again
        // for the next name.
        m_bEffectIndexRead = true;
        std::string text;
        const long long size = Platform::FileSize(EFFECT_INDEX);
        if (size < 0) {
            m_log.Write(std::string("no effect index ") + EFFECT_INDEX);
        } else if (size > MAX_EFFECT_FILE) {
            m_log.Write(std::string(EFFECT_INDEX) + ": larger than " + std::to_string(MAX_EFFECT_FILE) + " bytes, not read");
        } else if (!Platform::ReadWholeFile(EFFECT_INDEX, &text)) {
            m_log.Write(std::string("cannot read ") + EFFECT_INDEX);
        } else {
            m_effectIndex.Parse(text);
            if (m_effectIndex.nBadLines) m_log.Write(std::string(EFFECT_INDEX) + ": " + std::to_string(m_effectIndex.nBadLines) + " lines skipped");
            // An index without a name (an empty file, say) is damaged: the effects go by their own file names.
            if (m_effectIndex.mapFile.empty()) m_log.Write(std::string(EFFECT_INDEX) + ": names no effect");
        }
    }
    auto indexed = m_effectIndex.mapFile.find(name);
    // A name the index does not list falls back to a file name made from the effect's name itself.
    const std::string file = indexed != m_effectIndex.mapFile.end() ? indexed->second : EffectFileName(name);
    std::shared_ptr<EffectDesc> desc;
    std::string text, error;
    const std::string path = EFFECT_FOLDER + file;
    // The empty name is tested first: the path would then be just the folder.
    if (file.empty() || Platform::FileSize(path) < 0) {
        m_log.Write("no effect \"" + std::string(name).substr(0, 64) + "\"" + (file.empty() ? "" : " (" + path + ")"));
    } else if (Platform::FileSize(path) > MAX_EFFECT_FILE || !Platform::ReadWholeFile(path, &text)) {
        m_log.Write("cannot read " + path);
    } else {
        desc = std::make_shared<EffectDesc>();
        if (!desc->Parse(text, &error)) {
            m_log.Write(path + ": " + error);
            // A description that failed to parse is dropped whole, so callers never get a
            // half-filled one.
            desc.reset();
        }
    }
    m_mapEffectDesc[name] = desc;
    return desc;
}

// ---- Running effects

Effect* CWorld::CreateEffect(const char* name) {
    if (!name || !*name) return nullptr;
    std::shared_ptr<const EffectDesc> desc = FindEffectDesc(name);
    // A marker always gets something to show: the ring also stands in for a description shorter
    // than one frame, where the whole-number division gives 0.
    if (!desc || desc->dwLength * EFFECT_FRAMES_PER_SECOND / 1000 == 0) desc = MarkerRing();
    auto effect = std::make_unique<CEffect>(this, name, std::move(desc));
    Effect* result = effect.get();
    // The map owns the effect and is keyed by its address; the caller gets a plain pointer that is
    // good as long as the entry stays.
    m_mapMarker[result] = std::move(effect);
    // Counted here because markers do not pass through Start, which counts the others.
    ++m_mapEffectStarts[name];
    return result;
}

DWORD CWorld::SpawnEffect(const char* file, const Vector3& position, const Quaternion& rotation, int flag) {
    std::shared_ptr<const EffectDesc> desc = FindEffectDesc(file);
    // Also covers a null name, for which FindEffectDesc returns null, so strName below is never
    // set from a null pointer. 0 tells the caller that nothing started.
    if (!desc) return 0;
    RunningEffect effect;
    effect.strName = file;
    effect.pDesc = std::move(desc);
    effect.vPosition = position;
    effect.qRotation = rotation;
    // A lasting effect is not ended by its age in UpdateEffects and repeats its description when
    // drawn; it runs until RemoveEffect or ClearEffects.
    effect.bLasting = flag == 1;
    return Start(std::move(effect));
}

void CWorld::RemoveEffect(DWORD handle) {
    if (!handle) return;
    std::list<RunningEffect> removed;
    for (auto it = m_lstEffect.begin(); it != m_lstEffect.end();) {
        // Taken before the splice: afterwards the iterator belongs to the other list, and stepping
        // from it would leave m_lstEffect.
        auto next = std::next(it);
        if (it->dwHandle == handle) removed.splice(removed.end(), m_lstEffect, it);
        it = next;
    }
    // The creatures are called after the walk is over, since what they do may change m_lstEffect.
    for (RunningEffect& effect : removed) EndMagic(effect);
}

int CWorld::PlayEffect(const char* name, ICreature* from, ICreature* to, int flag) {
    if (!name || !*name || !from) return 0;
    if (!to) to = from;
    // A missile needs two different creatures; with flag 1 and the caster as its own target the
    // effect plays in place.
    const bool missile = flag == 1 && to != from;
    RunningEffect effect;
    effect.strName = name;
    effect.pDesc = FindEffectDesc(name);
    // A missile without a description still flies, unseen, because its arrival is what shows the
    // hits and ends the magic.
    if (!effect.pDesc && !missile) return 0;
    effect.qRotation = from->GetRotation();
    if (missile) {
        effect.bMissile = true;
        effect.nFromType = from->GetType();
        effect.dwFromID = from->GetId();
        effect.nToType = to->GetType();
        effect.dwToID = to->GetId();
        effect.vStart = effect.vPosition = from->GetPosition();
        effect.vTarget = to->GetPosition();
        const float speed = effect.pDesc ? effect.pDesc->fSpeed : EFFECT_DEFAULT_SPEED;
        const float distance = (effect.vTarget - effect.vStart).Length();
        // A distance that is not finite counts as no flight, and the cap of 60 seconds keeps the
        // conversion to milliseconds in range. A distance of 10 at speed 20 gives 0.5 s, so 500
        // ms; a distance of 1 gives 50 ms, raised to 100.
        const float seconds = std::isfinite(distance) ? std::min(distance / speed, 60.0f) : 0.0f;
        effect.dwTravel = std::max(MISSILE_MIN_MS, static_cast<DWORD>(seconds * 1000.0f));
    } else {
        effect.vPosition = to->GetPosition();
        effect.nOnType = to->GetType();
        effect.dwOnID = to->GetId();
    }
    Start(std::move(effect));
    // Comes after Start because the magic takes the effect's handle as its id. Start appends at
    // the end of the list, so back() is this missile.
    if (missile) BeginMagic(m_lstEffect.back(), from, to);
    return 1;
}

DWORD CWorld::Start(RunningEffect effect) {
    ++m_mapEffectStarts[effect.strName];
    TraceStart(effect.strName);
    // When the counter wraps round to 0 it is stepped once more, to 1.
    if (++m_dwLastHandle == 0) ++m_dwLastHandle;  // 0 is no handle
    effect.dwHandle = m_dwLastHandle;
    const DWORD handle = effect.dwHandle;
    m_lstEffect.push_back(std::move(effect));
    return handle;
}

void CWorld::UpdateEffects(DWORD elapsed) {
    std::list<RunningEffect> finished;
    for (auto it = m_lstEffect.begin(); it != m_lstEffect.end();) {
        RunningEffect& e = *it;
        e.dwAge += elapsed;
        // On a creature it goes where the creature goes; a missile follows its target.
        if (e.nOnType) {
            // If the creature is gone, the effect stays at the last place it was seen and plays
            // on.
            if (ICreature* on = Find(e.nOnType, e.dwOnID)) e.vPosition = on->GetPosition();
        }
        if (e.bMissile) {
            if (ICreature* target = Find(e.nToType, e.dwToID)) e.vTarget = target->GetPosition();
            // The share runs from the start to the target's present place, so a moving target
            // bends the path but does not change the time of arrival. At age 250 of 500 ms the
            // missile is halfway.
            const float share = std::min(1.0f, static_cast<float>(e.dwAge) / static_cast<float>(e.dwTravel));
            e.vPosition = e.vStart + (e.vTarget - e.vStart) * share;
        }
        const DWORD length = e.pDesc ? e.pDesc->dwLength : EFFECT_DEFAULT_LENGTH;
        // A missile ends by its travel time alone, whatever the length of its description.
        const bool done = e.bMissile ? e.dwAge >= e.dwTravel : !e.bLasting && e.dwAge >= length;
        auto next = std::next(it);
        // Moves the list node itself, so the effect and its magic keep their addresses while
        // creatures still point to the magic.
        if (done) finished.splice(finished.end(), m_lstEffect, it);
        it = next;
    }
    // In the order they were started; the creatures called may start and end effects meanwhile.
    for (RunningEffect& effect : finished)
        if (effect.bMissile) ArriveMissile(effect);
    for (auto it = m_lstDamage.begin(); it != m_lstDamage.end();) {
        it->dwAge += elapsed;
        it = it->dwAge >= DAMAGE_MS ? m_lstDamage.erase(it) : std::next(it);
    }
    for (auto& [id, entity] : m_mapEntity) entity->m_dwSpeechAge += elapsed;
}

// The sender is looked up again: it may have gone while the missile flew. Its hits show, then the
// magic ends.
void CWorld::ArriveMissile(RunningEffect& effect) {
    // A serial of 0 means the sender can no longer be found; the magic must still be ended for the
    // target's sake.
    const uint64_t serial = Serial(effect.nFromType, effect.dwFromID);
    if (serial) CallLiving(serial, [](ICreature* creature) { creature->FlushHits(); });
    EndMagic(effect);
}

void CWorld::BeginMagic(RunningEffect& effect, ICreature* caster, ICreature* target) {
    // The effect owns the magic and both creatures get a plain pointer to it, so it must not be
    // destroyed until both have given it up; EndMagic sees to that.
    effect.pMagic = std::make_unique<CMagic>(effect.dwHandle);
    caster->AddMagic(effect.pMagic.get());
    target->AddMagicEffect(effect.pMagic.get());
}

// A finished magic ends on its caster, then leaves its target, as a creature gives up its magics when
// it ends; each only while it still holds the magic. A magic still held after that is kept until the
// creatures are gone.
void CWorld::EndMagic(RunningEffect& effect) {
    CMagic* magic = effect.pMagic.get();
    if (!magic) return;
    const DWORD id = magic->GetId();
    const uint64_t caster = magic->IsEnded() ? 0 : Serial(effect.nFromType, effect.dwFromID);
    if (caster) CallLiving(caster, [id](ICreature* creature) { creature->EndMagic(id); });
    // Asked only after the caster's call, which may itself have led the target to drop the magic.
    const uint64_t target = magic->IsRemoved() ? 0 : Serial(effect.nToType, effect.dwToID);
    if (target) CallLiving(target, [id](ICreature* creature) { creature->RemoveMagicEffect(id); });
    // Ownership moves to the held list, so the pointer that a creature may still have stays valid
    // after the effect is destroyed.
    if (!magic->IsEnded() || !magic->IsRemoved()) m_lstHeldMagic.push_back(std::move(effect.pMagic));
}

// Only once the creatures are gone: they give up what they hold when they end.
void CWorld::ClearEffects() {
    m_lstEffect.clear();
    m_lstHeldMagic.clear();
}

void CWorld::ShowDamage(WORD damage, const Vector3& position, DWORD colour, BYTE critical) {
    // A colour without alpha is made opaque, so 0x00FF0000 becomes 0xFFFF0000; one that brings its
    // own alpha is kept.
    m_lstDamage.push_back({damage, position, (colour & 0xFF000000u) ? colour : colour | 0xFF000000u, critical, 0});
    m_wLastDamage = damage;
}

Light* CWorld::CreateLight(int type) {
    ComponentRef<Light> light = MakeComponentRef<Light>("Light");
    if (!light) return nullptr;
    if (type == 4) light->SetPointType();
    // Read before the reference is moved into m_vecLights, which keeps the light alive for the
    // caller's plain pointer.
    Light* result = light.Get();
    m_vecLights.push_back(std::move(light));
    return result;
}

// ---- Probes

int CWorld::CountEffects(const char* name) {
    if (!name) return 0;
    int count = 0;
    // Counts what is present now, markers and running effects together, while GetEffectStarts
    // gives the total ever started.
    for (const auto& [pointer, effect] : m_mapMarker) count += std::strcmp(effect->GetName(), name) == 0;
    for (const RunningEffect& effect : m_lstEffect) count += effect.strName == name;
    return count;
}

int CWorld::GetEffectStarts(const char* name) {
    // Uses find, not the index operator, so asking about an unknown name adds no entry.
    auto it = name ? m_mapEffectStarts.find(name) : m_mapEffectStarts.end();
    return it == m_mapEffectStarts.end() ? 0 : it->second;
}

// ---- Drawing

bool CWorld::DrawEffect(const EffectDesc& desc, DWORD time, const Matrix4& world, uint32_t seed, uint32_t tint) {
    int* counter = &m_painter.Counts().nEffectParts;
    // Particles and billboards take just the place from the world matrix; decals and models take
    // all of it.
    const Vector3 origin(world.m[3][0], world.m[3][1], world.m[3][2]);
    bool drawn = false;
    for (size_t k = 0; k < desc.vecElements.size(); ++k) {
        const EffectElement& e = desc.vecElements[k];
        if (time < e.dwFrom || time >= e.dwTo) continue;
        const float age = static_cast<float>(time - e.dwFrom) * 0.001f;
        const float span = static_cast<float>(e.dwTo - e.dwFrom);
        // With a span of 2000 ms the fade covers the last 500: at 250 ms before the end this is
        // 0.5, and at 1000 ms before it is 2, which Faded clamps to 1.
        const float left = static_cast<float>(e.dwTo - time) / std::max(1.0f, span * 0.25f);  // the last quarter fades
        const uint32_t colour = Faded(e.dwColour, tint, left);
        switch (e.kind) {
        case EffectElementKind::Particles:
            for (int i = 0; i < e.nCount; ++i) {
                const uint32_t h = Hash(seed * 131u + static_cast<uint32_t>(k), static_cast<uint32_t>(i));
                // Yaw goes all the way round and pitch from level to straight up, so particles
                // spread over the upper half of a sphere. The second Hash makes the pitch
                // independent of the yaw's bits.
                const float yaw = Unit(h) * 2.0f * PI, pitch = Unit(Hash(h, 7)) * PI * 0.5f;
                const Vector3 way(std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch), std::sin(pitch));
                // With fSpeed 2, fRise 1 and age 0.5 s, a particle is 1 unit out along its way and
                // another 1.0 up, of which 0.5 is the fixed starting height.
                const Vector3 p = origin + way * (e.fSpeed * age) + Vector3(0.0f, 0.0f, e.fRise * age + 0.5f);
                if (e.strPicture.empty()) {
                    m_painter.DrawShape(Matrix4::Scaling(Vector3(e.fSize, e.fSize, e.fSize)) * Matrix4::Translation(p), colour, counter);
                } else {
                    DrawSquare(e.strPicture, Facing(e.fSize, p), colour, counter);
                }
            }
            drawn = true;
            break;
        case EffectElementKind::Billboard:
            DrawSquare(e.strPicture, Facing(e.fSize, origin + Vector3(0.0f, 0.0f, e.fRise * age + e.fSize * 0.5f)), colour, counter);
            drawn = true;
            break;
        case EffectElementKind::Decal:
            // Applied from left to right: the square is flattened and sized, then spun and lifted
            // slightly off the ground, then placed by the world matrix. fSize is half the side,
            // and fSpin is in degrees per second.
            DrawSquare(e.strPicture,
                       Matrix4::Scaling(Vector3(e.fSize * 2.0f, e.fSize * 2.0f, 0.02f)) *
                           Matrix4::World(Vector3(0.0f, 0.0f, 0.04f), Quaternion::RotationZ(e.fSpin * age * PI / 180.0f)) * world,
                       colour, counter);
            drawn = true;
            break;
        case EffectElementKind::Model:
            // DrawModel stands before "|| drawn" on purpose of order: the other way round, an
            // earlier drawn element would keep the model from being drawn.
            drawn = m_painter.DrawModel("Effect", e.strModel, e.strClip, Matrix4::Scaling(Vector3(e.fSize, e.fSize, e.fSize)) * world,
                                        colour, time - e.dwFrom, counter) || drawn;
            break;
        }
    }
    return drawn;
}

// A square of that size turned to the camera, centred at the point.
Matrix4 CWorld::Facing(float size, const Vector3& at) const {
    Matrix4 m = Matrix4::Scaling(Vector3(size, size, 0.02f)) * m_painter.CameraFacing();
    // The last row holds the translation. Writing it after the product replaces whatever the
    // camera's matrix left there.
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    return m;
}

// An element's square: its picture when it has one that can be drawn, else the unit shape coloured.
void CWorld::DrawSquare(const std::string& picture, const Matrix4& world, uint32_t colour, int* counter) {
    if (!picture.empty() && m_painter.DrawPicture(picture, world, colour, counter)) return;
    m_painter.DrawShape(world, colour, counter);
}

void CWorld::RenderEffects() {
    for (const RunningEffect& effect : m_lstEffect) {
        if (!effect.pDesc || !m_painter.IsNear(effect.vPosition, 4.0f)) continue;
        // At least 1, because the remainder below divides by it.
        const DWORD length = std::max<DWORD>(1, effect.pDesc->dwLength);
        // Missiles and lasting effects repeat their description: age 2300 with length 2000 draws
        // time 300. The others run through once.
        const DWORD time = effect.bMissile ? effect.dwAge % length : (effect.bLasting ? effect.dwAge % length : effect.dwAge);
        // The handle is the seed, so two effects of the same name scatter their particles
        // differently, and each keeps its own pattern while it runs.
        DrawEffect(*effect.pDesc, time, Matrix4::World(effect.vPosition, effect.qRotation), effect.dwHandle, 0xFFFFFFFF);
    }
}

void CWorld::RenderTexts() {
    if (!m_pScene) return;
    for (const DamageNumber& number : m_lstDamage) {
        // The number climbs from 1.5 to 2.5 units above its point during its second of life.
        const float rise = 1.5f + static_cast<float>(number.dwAge) * 0.001f;
        const Vector3 screen = m_pScene->WorldToScreen(number.vPosition + Vector3(0.0f, 0.0f, rise));
        // Written as a negated range test so that a depth that is not a number is skipped too,
        // along with points outside the view's depth.
        if (!(screen.z >= 0.0f && screen.z <= 1.0f)) continue;
        const std::string text = std::to_string(number.wDamage) + (number.btCritical ? "!" : "");
        const TextExtent extent = m_pScene->GetTextExtent(text.c_str());
        m_pScene->DrawText(static_cast<int>(screen.x) - extent.cx / 2, static_cast<int>(screen.y), number.dwColour, text.c_str());
        ++m_painter.Counts().nDamage;
    }
}

// ---- Weapon traces

void CTraceEffect::AddSegment(DWORD id, const Vector3& a, const Vector3& b) {
    Trace* trace = Find(id);
    if (!trace) return;
    ++trace->nSegments;
    // m_vecHolding lists just the traces that have segments, sorted by id, so Update and Draw need
    // not visit idle ones. A trace is entered with its first segment, which keeps it from being
    // listed twice.
    if (trace->segments.empty()) {
        const auto at = std::lower_bound(m_vecHolding.begin(), m_vecHolding.end(), id,
                                         [](const std::pair<DWORD, Trace*>& held, DWORD key) { return held.first < key; });
        m_vecHolding.emplace(at, id, trace);
    }
    trace->segments.push_back(Segment{a, b, 0});
    ++m_nHeld;
    // The oldest segments go first. m_nHeld follows each push and pop, being the total over the
    // traces.
    while (trace->segments.size() > MAX_SEGMENTS) {
        trace->segments.pop_front();
        --m_nHeld;
    }
}

void CTraceEffect::Unhold(DWORD id) {
    // Takes the trace out of the list alone; its segments and m_nHeld are left as they are. The
    // list holds plain pointers, so an entry must not outlive its trace.
    std::erase_if(m_vecHolding, [id](const std::pair<DWORD, Trace*>& held) { return held.first == id; });
}

void CTraceEffect::Update(DWORD elapsed) {
    for (auto& [id, trace] : m_vecHolding) {
        for (Segment& s : trace->segments) s.dwAge += elapsed;
        // New segments join at the back with age 0 and all age alike, so the oldest is in front
        // and the search can stop at the first one still young enough.
        while (!trace->segments.empty() && trace->segments.front().dwAge >= FADE_MS) {
            trace->segments.pop_front();
            --m_nHeld;
        }
    }
    // Done after the loop, since erasing inside it would upset the walk over the same vector.
    std::erase_if(m_vecHolding, [](const std::pair<DWORD, Trace*>& held) { return held.second->segments.empty(); });
}

// A ribbon: the blade's segments side by side, and the tip's way between them, fading with age.
void CTraceEffect::Draw(WorldPainter& painter) {
    int* counter = &painter.Counts().nTraceParts;
    for (const auto& [id, trace] : m_vecHolding) {
        const Segment* previous = nullptr;
        for (const Segment& s : trace->segments) {
            // A segment too far off does not become the previous one, so the next near segment is
            // joined to the last one drawn.
            if (!painter.IsNear(s.b, 2.0f)) continue;
            const float share = 1.0f - static_cast<float>(s.dwAge) / static_cast<float>(FADE_MS);
            // Alpha starts at 160 and falls evenly to 0: half of FADE_MS gives 80, or 0x50.
            const uint32_t colour = (static_cast<uint32_t>(std::clamp(share, 0.0f, 1.0f) * 160.0f) << 24) | 0xD0E8FF;
            painter.DrawBar(s.a, s.b, 0.04f, colour, counter);
            if (previous) painter.DrawBar(previous->b, s.b, 0.03f, colour, counter);
            previous = &s;
        }
    }
}

}  // namespace world
