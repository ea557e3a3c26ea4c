// The shared scene, looked up for each draw: holding it across draws would keep a reference that
// outlives the Scene package when the models stay cached to the end.
#pragma once
#include "Common/Component.h"
#include "Common/Interface/Scene.h"

namespace graphics3d {

class SceneAccess {
public:
    explicit SceneAccess(bool lookUp = true) : m_pScene(lookUp ? MakeComponentAs<Scene>("Scene") : nullptr) {}
    ~SceneAccess() {
        if (m_pScene) m_pScene->Release();
    }
    SceneAccess(const SceneAccess&) = delete;
    SceneAccess& operator=(const SceneAccess&) = delete;

    Scene* Get() const { return m_pScene; }
    // Null when there is no scene or it has no window to draw into.
    Platform::Renderer* GetRenderer() const { return m_pScene ? m_pScene->GetRenderer() : nullptr; }

private:
    Scene* m_pScene;
};

}  // namespace graphics3d
