// Every test program runs headless against the staged installation, whatever the shell has set
// (ctest's per-test environment does not survive test discovery as a list).
#include <cstdlib>

namespace {
struct TestEnv {
    TestEnv() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("VD_STAGE", VD_STAGE_DIR, 0);
        setenv("VD_SOURCE", VD_SOURCE_DIR, 0);
    }
} g_testEnv;
}  // namespace
