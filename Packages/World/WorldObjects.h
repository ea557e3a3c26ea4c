// The World's own objects: terrain, ground items, function entities, doors, the weapon traces, magics
// and the marker effect.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Common/Interface/World.h"
#include "EffectFile.h"

namespace world {

class WorldPainter;

// What the World does for its objects.
class ObjectOwner {
public:
    // Flattens projected shadows onto the ground under a position (the Scene's shadow matrix).
    virtual void ProjectShadowAt(const Vector3& position) = 0;
    // Draws an effect's play at a time under a matrix, tinted; false when nothing could be drawn.
    virtual bool DrawEffect(const EffectDesc& desc, DWORD time, const Matrix4& world, uint32_t seed, uint32_t tint) = 0;

protected:
    ~ObjectOwner() = default;
};

class CTerrain : public Terrain {
public:
    explicit CTerrain(ObjectOwner* owner) : m_pOwner(owner) {}
    ~CTerrain() override = default;

    BYTE GetLayer() override { return m_btLayer; }
    void ProjectShadow(Shadow* shadow, const Vector3& position) override { m_pOwner->ProjectShadowAt(position); }
    void SetEnabled(BOOL enabled) override { m_bEnabled = enabled ? 1 : 0; }
    void SetViewPosition(const Vector3& position) override { m_vView = position; }
    BOOL IsEnabled() override { return m_bEnabled; }
    Vector3 GetViewPosition() override { return m_vView; }

    void SetFoundLayer(BYTE layer) { m_btLayer = layer; }

private:
    ObjectOwner* m_pOwner;
    BYTE m_btLayer = 0;
    BOOL m_bEnabled = 1;
    Vector3 m_vView;
};

// A label shows in the frame in which it was asked for.
class LabelFlag {
public:
    void Show() { m_bShown = true; }
    bool Take() {
        const bool shown = m_bShown;
        m_bShown = false;
        return shown;
    }

private:
    bool m_bShown = false;
};

class CGroundItem : public GroundItem {
public:
    CGroundItem(DWORD id, WORD type, const Vector3& position, WORD value)
        : m_dwID(id), m_wType(type), m_vPosition(position), m_wValue(value) {}
    ~CGroundItem() override = default;

    DWORD GetId() override { return m_dwID; }
    Vector3 GetPosition() override { return m_vPosition; }
    WORD GetType() override { return m_wType; }
    void ShowLabel(BOOL flag) override { m_label.Show(); }
    WORD GetValue() override { return m_wValue; }

    LabelFlag m_label;

private:
    DWORD m_dwID;
    WORD m_wType;
    Vector3 m_vPosition;
    WORD m_wValue;
};

class CFuncEntity : public FuncEntity {
public:
    CFuncEntity(DWORD id, int kind, const Vector3& position, const std::string& name)
        : m_dwID(id), m_nKind(kind), m_vPosition(position), m_strName(name) {}
    ~CFuncEntity() override = default;

    DWORD GetId() override { return m_dwID; }
    int GetKind() override { return m_nKind; }
    Vector3 GetPosition() override { return m_vPosition; }
    void Say(const char* text) override {
        m_strSpeech = text ? text : "";
        m_dwSpeechAge = 0;
    }
    void ShowLabel(BOOL flag) override { m_label.Show(); }
    const char* GetSpeech() override { return m_strSpeech.c_str(); }

    const std::string& Name() const { return m_strName; }
    LabelFlag m_label;
    DWORD m_dwSpeechAge = 0;

private:
    DWORD m_dwID;
    int m_nKind;
    Vector3 m_vPosition;
    std::string m_strName;
    std::string m_strSpeech;
};

class CDoor : public Door {
public:
    CDoor(DWORD value, const Vector3& position, float facing) : m_dwValue(value), m_vPosition(position), m_fFacing(facing) {}
    ~CDoor() override = default;

    DWORD GetValue() override { return m_dwValue; }
    Vector3 GetPosition() override { return m_vPosition; }
    float Facing() const { return m_fFacing; }

private:
    DWORD m_dwValue;
    Vector3 m_vPosition;
    float m_fFacing;  // degrees
};

// The weapon traces: each character's swing leaves segments that fade out.
class CTraceEffect : public TraceEffect {
public:
    static constexpr DWORD FADE_MS = 350;
    static constexpr size_t MAX_SEGMENTS = 24;

    ~CTraceEffect() override = default;

    void Create(const char* name, DWORD id) override {
        Remove(id);
        m_mapTrace[id] = Trace{name ? name : "", "", 0, {}};
    }
    void Remove(DWORD id) override {
        auto it = m_mapTrace.find(id);
        if (it == m_mapTrace.end()) return;
        if (!it->second.segments.empty()) Unhold(id);
        m_nHeld -= it->second.segments.size();
        m_mapTrace.erase(it);
    }
    void SetTexture(DWORD id, const char* texture) override {
        if (Trace* trace = Find(id)) trace->strTexture = texture ? texture : "";
    }
    void AddSegment(DWORD id, const Vector3& a, const Vector3& b) override;
    void Stop(DWORD id) override {
        if (Trace* trace = Find(id)) trace->nSegments = 0;
    }
    BOOL HasTrace(DWORD id) override { return Find(id) ? 1 : 0; }
    int GetSegmentCount(DWORD id) override {
        Trace* trace = Find(id);
        return trace ? trace->nSegments : 0;
    }
    const char* GetTexture(DWORD id) override {
        Trace* trace = Find(id);
        return trace ? trace->strTexture.c_str() : "";
    }

    void Clear() {
        m_mapTrace.clear();
        m_vecHolding.clear();
        m_nHeld = 0;
    }
    void Update(DWORD elapsed);
    void Draw(WorldPainter& painter);

private:
    struct Segment {
        Vector3 a, b;
        DWORD dwAge;
    };
    struct Trace {
        std::string strName;
        std::string strTexture;
        int nSegments;  // since the last Stop
        std::deque<Segment> segments;
    };
    Trace* Find(DWORD id) {
        auto it = m_mapTrace.find(id);
        return it == m_mapTrace.end() ? nullptr : &it->second;
    }
    void Unhold(DWORD id);
    std::map<DWORD, Trace> m_mapTrace;
    // The traces holding segments, by id as the map orders them: a crowd's frame visits only those that
    // swung within the fade, not a map node of every character.
    std::vector<std::pair<DWORD, Trace*>> m_vecHolding;
    size_t m_nHeld = 0;  // segments of every trace
};

// A magic between two creatures: the caster runs it (ICreature::AddMagic) and the target carries its
// effect (AddMagicEffect) until it arrives. End and Remove only note that the caster or the target has
// let it go, so they stay safe whoever ends it first; the World frees it.
class CMagic : public Magic {
public:
    explicit CMagic(DWORD id) : m_dwID(id) {}
    ~CMagic() override = default;

    DWORD GetId() override { return m_dwID; }
    void End() override { m_bEnded = true; }
    void Remove() override { m_bRemoved = true; }

    bool IsEnded() const { return m_bEnded; }
    bool IsRemoved() const { return m_bRemoved; }

private:
    DWORD m_dwID;
    bool m_bEnded = false;
    bool m_bRemoved = false;
};

// A marker effect: its holder draws it frame by frame under its own matrix.
class CEffect : public Effect {
public:
    CEffect(ObjectOwner* owner, const char* name, std::shared_ptr<const EffectDesc> desc)
        : m_pOwner(owner), m_strName(name), m_pDesc(std::move(desc)),
          m_dwFrames(m_pDesc->dwLength * EFFECT_FRAMES_PER_SECOND / 1000) {}
    ~CEffect() override = default;

    int Render(DWORD frame, const Matrix4& world, int flag) override {
        if (frame >= m_dwFrames) return 0;
        ++m_nRenderCount;
        m_dwLastFrame = frame;
        m_matLast = world;
        m_pOwner->DrawEffect(*m_pDesc, frame * 1000 / EFFECT_FRAMES_PER_SECOND, world, 0, m_dwColour);
        return 1;
    }
    void SetColour(DWORD colour) override { m_dwColour = colour; }
    const char* GetName() override { return m_strName.c_str(); }
    DWORD GetColour() override { return m_dwColour; }
    DWORD GetFrameCount() override { return m_dwFrames; }
    int GetRenderCount() override { return m_nRenderCount; }
    DWORD GetLastFrame() override { return m_dwLastFrame; }
    Matrix4 GetLastMatrix() override { return m_matLast; }

private:
    ObjectOwner* m_pOwner;
    std::string m_strName;
    std::shared_ptr<const EffectDesc> m_pDesc;
    DWORD m_dwFrames;
    DWORD m_dwColour = 0xFFFFFFFF;
    int m_nRenderCount = 0;
    DWORD m_dwLastFrame = 0;
    Matrix4 m_matLast;
};

}  // namespace world
