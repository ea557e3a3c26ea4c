// Shared helpers of the launcher's screen and program tests: skins read back, temporary installations
// and a client that records how the launcher started it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "LauncherTestSupport.h"

namespace LauncherUi {

std::string Stage();  // the build's installation

// A 24-bit BMP as 0xAARRGGBB pixels, top row first (what skinmaker writes).
struct CImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool ReadBmp(const std::string& path, CImage* image);
// A 24-bit BMP of one colour (0xRRGGBB); its header may claim another size than its pixels have.
std::string OneColourBmp(int w, int h, uint32_t rgb, int claimedW = 0, int claimedH = 0);
CImage Skin(const std::string& name);  // "start0.skn" from the stage's "Launcher/"

// Copies the stage's files (a file or a folder each) into the folder.
bool CopyFromStage(const std::string& folder, const std::vector<std::string>& names);
// A client that writes "args=...", "cwd=..." and "si=<hex bytes of si.tmp>" to "handoff.txt" and ends.
bool WriteRecordingClient(const std::string& folder);
bool WriteExecutable(const std::string& path, const std::string& text);

// True while another process runs the program `name` (a binary, or a script the shell runs) with the
// folder as its current folder. A program started detached has been executed by the time its start
// returns, so once this is false, whatever such a program records is on disk: "not started" can be told.
bool ProgramRunsIn(const std::string& folder, const std::string& name);

// Polls until the condition holds, at most ms; its last answer.
bool WaitFor(const std::function<bool()>& condition, int ms);

// The server list of the examples: PAGE { AREA North { SERVER Alpha SERVER Beta } AREA South { SERVER Gamma } }.
inline constexpr char kExampleList[] = "PAGE { AREA North { SERVER Alpha SERVER Beta } AREA South { SERVER Gamma } }\n";

}  // namespace LauncherUi
