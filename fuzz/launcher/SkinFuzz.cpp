// A launcher skin (".skn", a BMP file) loaded as the screens load theirs and drawn on a canvas in a
// window of the dummy video driver.
#include <cstdlib>

#include "Platform/Window.h"
#include "fuzz/FuzzFolder.h"
#include "launcher/BitmapImage.h"
#include "launcher/Canvas.h"
#include "launcher/LauncherLook.h"
#include "launcher/LauncherWindow.h"

namespace {

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    FuzzFolder::Enter(argc, argv, "vd-fuzz-skin");
    if (!Platform::InitVideo() || !Platform::RegisterClass(Platform::WindowClass{"Skin Fuzz", Proc})) std::abort();
    g_hViewWnd = Platform::CreateWindow("Skin Fuzz", "skin", WS_POPUP, 0, 0, 800, 600);
    if (!g_hViewWnd || !ViewRenderer()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder::Write(data, size, Skin::kStart[0]);
    CBitmapImage skin;
    CCanvas dc(ViewRenderer());
    if (skin.Load(Skin::kStart[0]) != S_OK) {
        if (skin.IsLoaded() || skin.Draw(0, 0, dc) != E_FAIL) __builtin_trap();
        return 0;
    }
    if (skin.Width() <= 0 || skin.Height() <= 0) __builtin_trap();
    if (skin.Draw(269, 540, dc) != S_OK || !dc.Show()) __builtin_trap();
    skin.Free();
    return 0;
}
