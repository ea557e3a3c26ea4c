// Doubles the creature tests share: a shadow that keeps a count of the live ones, a rectangle and a model
// with the one reference MakeComponent gives, a model that counts the made and live ones and the files
// they load, and a scene that measures text 6 pixels a byte and 12 high, puts every
// point at one place on the screen and culls by a frustum the test may narrow (by default it holds
// everything).
#pragma once
#include <cstring>
#include <set>
#include <string>
#include <vector>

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

class OwnedModel : public RecordingModel {
public:
    OwnedModel() : RecordingModel(Calls(), "model.") { _ComponentReference(this); }
};

// What the counted models of a test share.
struct ModelCount {
    int made = 0;
    int live = 0;
    std::vector<std::string> files;      // "Folder/file" of every load
    std::set<std::string> failingFiles;  // the loads that fail
    bool loadsFail = false;              // every load fails
};

template <class Base = OwnedModel>
class CountedModel : public Base {
public:
    explicit CountedModel(ModelCount& count) : m_count(count) {
        ++m_count.made;
        ++m_count.live;
    }
    ~CountedModel() override { --m_count.live; }
    BOOL Load(const char* folder, const char* file) override {
        Base::Load(folder, file);
        const std::string path = std::string(folder) + "/" + file;
        m_count.files.push_back(path);
        return m_count.loadsFail || m_count.failingFiles.count(path) ? 0 : 1;
    }

private:
    ModelCount& m_count;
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
