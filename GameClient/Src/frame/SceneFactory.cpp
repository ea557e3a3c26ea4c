/*
 * Makes a scene from its name by searching one table, and bundles that lookup with the clock
 * functions for the main loop.
 */
#include "frame/SceneFactory.h"

#include <ctime>

#include "Platform/System.h"
#include "game/Game.h"
#include "scenes/Intro.h"
#include "scenes/Login_c.h"
#include "scenes/SelectCharacter.h"

namespace {

// A new scene needs a row here; without one CreateScene returns null for its name.
const SceneInfo s_aSceneInfo[] = {
    {"Intro", CIntro::Create},
    {"Login", CLogin::Create},
    {"SelectCharacter", CSelectCharacter::Create},
    {"Game", CGame::Create},
};

DWORD SystemTickCount() { return Platform::GetTickCount(); }
time_t SystemTime() { return time(nullptr); }

}  // namespace

CSceneBase* CreateScene(const std::string& name) {
    for (const SceneInfo& info : s_aSceneInfo)
        if (name == info.name) return info.create();
    return nullptr;
}

MainLoopHooks DefaultMainLoopHooks() { return MainLoopHooks{SystemTickCount, SystemTime, CreateScene}; }
