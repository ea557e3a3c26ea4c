// Brakkel: the launcher. It brings the installation up to date, lets the player choose a game server
// and hands over to the client. It runs in the installation folder.
//   VD_UPDATE_URL        another update server's base address instead of the installation's
//   VD_LAUNCHER_SCRIPT   player actions for tests (launcher/LauncherScript.h)
#include <cstdlib>
#include "Platform/Files.h"
#include "launcher/LauncherApp.h"

namespace {
CLauncher_App theApp;
}

int main(int, char**) {
    Platform::SetCurrentFolder(Platform::ProgramFolder());
    CLauncher_View::Config config;
    if (const char* url = std::getenv("VD_UPDATE_URL"); url && *url) config.baseUrl = url;
    if (const char* script = std::getenv("VD_LAUNCHER_SCRIPT"); script && *script) config.scriptFile = script;
    if (!theApp.InitInstance(config)) {
        theApp.ExitInstance();
        return 1;
    }
    theApp.Run();
    return theApp.ExitInstance();
}
