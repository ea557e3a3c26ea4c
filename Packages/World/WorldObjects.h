// The World's own objects: terrain, ground items, function entities, doors, the weapon traces and the
// marker effect.
#pragma once
#include <map>
#include <string>
#include "Common/Interface/World.h"

namespace world {

// Draws ground marks for the effects (the World, which knows the scene).
class MarkPainter {
public:
    virtual void DrawMark(const Matrix4& world, float radius, DWORD colour) = 0;

protected:
    ~MarkPainter() = default;
};

class CTerrain : public Terrain {
public:
    BYTE GetLayer() override { return m_btLayer; }
    void ProjectShadow(Shadow* shadow, const Vector3& position) override {}
    void SetEnabled(BOOL enabled) override { m_bEnabled = enabled ? 1 : 0; }
    void SetViewPosition(const Vector3& position) override { m_vView = position; }
    BOOL IsEnabled() override { return m_bEnabled; }
    Vector3 GetViewPosition() override { return m_vView; }

    void SetFoundLayer(BYTE layer) { m_btLayer = layer; }
    ~CTerrain() override = default;

private:
    BYTE m_btLayer = 0;
    BOOL m_bEnabled = 1;
    Vector3 m_vView;
};

class CGroundItem : public GroundItem {
public:
    CGroundItem(DWORD id, WORD type, const Vector3& position, WORD value)
        : m_dwID(id), m_wType(type), m_vPosition(position), m_wValue(value) {}
    ~CGroundItem() override = default;

    DWORD GetId() override { return m_dwID; }
    Vector3 GetPosition() override { return m_vPosition; }
    WORD GetType() override { return m_wType; }
    void ShowLabel(BOOL flag) override { m_bLabel = true; }
    WORD GetValue() override { return m_wValue; }

    // The label shows in the frame it was asked for.
    bool TakeLabel() {
        const bool label = m_bLabel;
        m_bLabel = false;
        return label;
    }

private:
    DWORD m_dwID;
    WORD m_wType;
    Vector3 m_vPosition;
    WORD m_wValue;
    bool m_bLabel = false;
};

class CFuncEntity : public FuncEntity {
public:
    CFuncEntity(DWORD id, int kind, const Vector3& position) : m_dwID(id), m_nKind(kind), m_vPosition(position) {}
    ~CFuncEntity() override = default;

    DWORD GetId() override { return m_dwID; }
    int GetKind() override { return m_nKind; }
    Vector3 GetPosition() override { return m_vPosition; }
    void Say(const char* text) override {
        m_strSpeech = text ? text : "";
        m_dwSpeechAge = 0;
    }
    void ShowLabel(BOOL flag) override { m_bLabel = true; }
    const char* GetSpeech() override { return m_strSpeech.c_str(); }

    bool TakeLabel() {
        const bool label = m_bLabel;
        m_bLabel = false;
        return label;
    }
    DWORD m_dwSpeechAge = 0;

private:
    DWORD m_dwID;
    int m_nKind;
    Vector3 m_vPosition;
    std::string m_strSpeech;
    bool m_bLabel = false;
};

class CDoor : public Door {
public:
    CDoor(DWORD value, const Vector3& position) : m_dwValue(value), m_vPosition(position) {}
    ~CDoor() override = default;

    DWORD GetValue() override { return m_dwValue; }
    Vector3 GetPosition() override { return m_vPosition; }

private:
    DWORD m_dwValue;
    Vector3 m_vPosition;
};

class CTraceEffect : public TraceEffect {
public:
    ~CTraceEffect() override = default;

    void Create(const char* name, DWORD id) override { m_mapTrace[id] = Trace{name ? name : "", "", 0}; }
    void Remove(DWORD id) override { m_mapTrace.erase(id); }
    void SetTexture(DWORD id, const char* texture) override {
        if (Trace* trace = Find(id)) trace->strTexture = texture ? texture : "";
    }
    void AddSegment(DWORD id, const Vector3& a, const Vector3& b) override {
        if (Trace* trace = Find(id)) ++trace->nSegments;
    }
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
    void Clear() { m_mapTrace.clear(); }

private:
    struct Trace {
        std::string strName;
        std::string strTexture;
        int nSegments;
    };
    Trace* Find(DWORD id) {
        auto it = m_mapTrace.find(id);
        return it == m_mapTrace.end() ? nullptr : &it->second;
    }
    std::map<DWORD, Trace> m_mapTrace;
};

// The magic of a missile between two creatures: the caster runs it (ICreature::AddMagic) and the target
// carries its effect (AddMagicEffect) until it arrives. End and Remove only note that the caster or the
// target has let it go, so they stay safe whoever ends it first; the World frees it.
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

// A marker effect: a ring on the ground under its holder's matrix.
class CEffect : public Effect {
public:
    CEffect(MarkPainter* painter, const char* name, DWORD frames) : m_pPainter(painter), m_strName(name), m_dwFrames(frames) {}
    ~CEffect() override = default;

    int Render(DWORD frame, const Matrix4& world, int flag) override {
        if (frame >= m_dwFrames) return 0;
        ++m_nRenderCount;
        m_dwLastFrame = frame;
        m_matLast = world;
        if (m_pPainter) m_pPainter->DrawMark(world, 0.8f, m_dwColour);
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
    MarkPainter* m_pPainter;
    std::string m_strName;
    DWORD m_dwFrames;
    DWORD m_dwColour = 0xFFFFFFFF;
    int m_nRenderCount = 0;
    DWORD m_dwLastFrame = 0;
    Matrix4 m_matLast;
};

}  // namespace world
