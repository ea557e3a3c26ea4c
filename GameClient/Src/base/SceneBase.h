// The scenes (intro, login, character selection, game): one exists at a time, the main loop runs its
// frames, and a scene names the one that follows it.
#pragma once
#include <ctime>
#include <string>

#include "Common/GlobalMemory.h"
#include "Platform/WinTypes.h"

class CSceneBase : public CGlobalMemoryObject {
public:
    virtual ~CSceneBase() = default;
    // Prepares the scene after it was made; the loop ignores the result.
    virtual int Init() = 0;
    // One frame. 0 ends the program; a name written to pNextScene switches to that scene after the frame.
    virtual int Update(DWORD dwElapsedMs, std::string* pNextScene) = 0;
};

// What the main loop takes from the system and the scene that follows; the frame gives the system's
// (SceneFactory.h), tests their own.
struct MainLoopHooks {
    DWORD (*getTickCount)();
    time_t (*getTime)();
    CSceneBase* (*createScene)(const std::string& name);
};

// Runs the scene and its successors until the quit message or an Update returning 0, deletes the scene
// current at the end, and returns the parameter of the last window message taken.
WPARAM RunMainLoop(CSceneBase* pScene, const MainLoopHooks& hooks);
