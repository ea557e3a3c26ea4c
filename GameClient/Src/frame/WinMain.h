// Start-up and shutdown of the client.
#pragma once
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Platform/WinTypes.h"

class CSceneBase;

// The client's own creature kinds, registered after the packages are loaded.
extern const ComponentInfo g_apCreatureInfo[];

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpCmdLine, int nCmdShow);
// Everything before the first scene; the "Intro" scene, initialised, or null when start-up failed.
CSceneBase* InitGame(HINSTANCE hInstance, const char* lpCmdLine, int nCmdShow, std::string* pNextScene);
// Runs the configuration scripts and makes the network client.
BOOL InitScript();
// The launcher's server index from "si.tmp": up to 4 bytes little-endian, signed; the file is deleted
// once opened. FALSE (after the log line) when out of range; an absent file keeps server 0.
BOOL ReadServerIndex();
// The skill-data check, the packages, the display, the window and the services.
BOOL InitDevices(HINSTANCE hInstance, int nCmdShow);
BOOL CheckSkillData();
void LoadPackages();
void UnloadPackages();
void SetCurrentFolder();
// Releases what start-up made, in reverse dependency order, each only if it was made.
void Shutdown();
