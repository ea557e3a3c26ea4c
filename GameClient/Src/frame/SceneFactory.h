// The client's scenes by name, and the main loop's hooks on the system's clocks that make them.
#pragma once
#include <string>

#include "base/SceneBase.h"

// One scene kind: its name and the function that makes one from GlobalMemory (null when it cannot).
struct SceneInfo {
    const char* name;
    CSceneBase* (*create)();
};

// The scene of that name (an exact match of "Intro", "Login", "SelectCharacter" or "Game"), or null.
CSceneBase* CreateScene(const std::string& name);

// The system's tick count and time, and CreateScene.
MainLoopHooks DefaultMainLoopHooks();
