/*
 * Runs the scenes: each pass handles one window message or, when none waits, one frame. The loop
 * owns the scene it is given and each successor, and deletes them; a successor that comes back
 * null ends the loop.
 */
#include "base/SceneBase.h"

#include "Common/Random.h"
#include "base/ErrLog.h"
#include "Platform/Window.h"

namespace {

constexpr DWORD MAX_ELAPSED_MS = 200;

}  // namespace

WPARAM RunMainLoop(CSceneBase* pScene, const MainLoopHooks& hooks) {
    std::string strNextScene;
    MSG msg{};
    DWORD dwLastTick = hooks.getTickCount();
    while (pScene) {
        if (Platform::PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) break;
            Platform::TranslateMessage(&msg);
            Platform::DispatchMessage(&msg);
            continue;
        }
        const DWORD dwNow = hooks.getTickCount();
        DWORD dwElapsed = dwNow - dwLastTick;
        // A long pause reaches the scene as 200 ms at most. The unsigned difference above stays
        // right when the tick counter wraps.
        if (dwElapsed >= MAX_ELAPSED_MS) dwElapsed = MAX_ELAPSED_MS;
        dwLastTick = dwNow;
        if (!pScene->Update(dwElapsed, &strNextScene)) break;

        if (!strNextScene.empty()) {
            // The name lives in the loop's own string, so it outlasts the scene that wrote it.
            delete pScene;
            Common::srand(static_cast<unsigned>(hooks.getTime()));
            pScene = hooks.createScene(strNextScene);
            LOG_ASSERT(NULL != pScene);
            if (pScene) pScene->Init();
            strNextScene.clear();
        }
    }
    delete pScene;
    return msg.wParam;
}
