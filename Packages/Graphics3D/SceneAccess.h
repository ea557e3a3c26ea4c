// The shared scene, looked up for each draw: holding it across draws would keep a reference that
// outlives the Scene package when the models stay cached to the end.
#pragma once
#include "Common/ComponentRef.h"
#include "Common/Interface/Scene.h"

namespace graphics3d {

// The renderer and scene of the frame being drawn (and the renderer's Serial()), found without a look-up
// once a frame has begun; null outside a frame of the scene's renderer (SceneAccess then finds them).
Platform::Renderer* FrameOfScene(Scene** scene, uint64_t* serial = nullptr);

class SceneAccess {
public:
    explicit SceneAccess(bool lookUp = true) {
        if (lookUp) m_pScene = MakeComponentRef<Scene>("Scene");
    }

    Scene* Get() const { return m_pScene.Get(); }
    // Null when there is no scene or it has no window to draw into.
    Platform::Renderer* GetRenderer() const { return m_pScene ? m_pScene->GetRenderer() : nullptr; }

private:
    ComponentRef<Scene> m_pScene;
};

}  // namespace graphics3d
