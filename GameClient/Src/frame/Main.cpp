// The program entry: the platform's command line becomes WinMain's.
#include <string>

#include "Platform/System.h"
#include "frame/WinMain.h"

int main(int argc, char** argv) {
    const std::string commandLine = Platform::JoinCommandLine(argc, argv);
    return WinMain(nullptr, nullptr, commandLine.c_str(), SW_SHOWNORMAL);
}
