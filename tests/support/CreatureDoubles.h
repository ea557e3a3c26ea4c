// Doubles the creature tests share: a shadow that keeps a count of the live ones, a rectangle with the one
// reference MakeComponent gives, and a scene that measures text 6 pixels a byte and 12 high, puts every
// point at one place on the screen and culls by a frustum the test may narrow (by default it holds
// everything).
#pragma once
#include <cstring>

#include "Common/Math3D.h"
#include "support/CallLog.h"
#include "support/Recorders.h"

namespace support {

class CountedShadow : public RecordingShadow {
public:
    explicit CountedShadow(int& live) : RecordingShadow(Calls(), "shadow."), m_live(live) {
        _ComponentReference(this);
        Returns("Init", 1);
        ++m_live;
    }
    ~CountedShadow() override { --m_live; }

private:
    int& m_live;
};

class OwnedRectangle : public RecordingRectangle {
public:
    OwnedRectangle() : RecordingRectangle(Calls(), "rect.") { _ComponentReference(this); }
};

class TextScene : public RecordingScene {
public:
    explicit TextScene(Vector3 screen = {400.0f, 300.0f, 0.0f}) : RecordingScene(Calls(), "scene."), m_vScreen(screen) {}
    TextExtent GetTextExtent(const char* text) override {
        RecordingScene::GetTextExtent(text);
        return {6 * static_cast<int>(std::strlen(text)), 12};
    }
    Vector3 WorldToScreen(const Vector3& world) override {
        RecordingScene::WorldToScreen(world);
        return m_vScreen;
    }
    const Frustum* GetFrustum() override {
        RecordingScene::GetFrustum();
        return &m_frustum;
    }
    // Only what lies at x 50 or more.
    void SeeOnlyEast() { m_frustum.m_aPlane[0] = Plane(1.0f, 0.0f, 0.0f, -50.0f); }

    Vector3 m_vScreen;
    Frustum m_frustum;
};

}  // namespace support
