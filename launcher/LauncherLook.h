// The look both screens share: skins, font, colours and the button states.
#pragma once
#include <cstdint>

// Windows colours 0x00BBGGRR as the renderer's 0xAARRGGBB.
constexpr uint32_t ColourRef(uint32_t bgr) {
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

namespace LauncherLook {
inline constexpr uint32_t kTextColour = ColourRef(0x00E3E7EB);
inline constexpr uint32_t kGreyTextColour = ColourRef(0x00686868);
inline constexpr uint32_t kBarColour = ColourRef(0x000E3FCE);
// "Gulim" 12: the renderer's Korean sans font at the same height.
inline constexpr int kFontHeight = 12;
inline constexpr int kBarLength = 360;
inline constexpr int kBarThickness = 4;
inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;
}  // namespace LauncherLook

namespace Skin {
inline constexpr char kMainBack[] = "Launcher/mainback.skn";
inline constexpr char kPatchBack[] = "Launcher/apback.skn";
inline constexpr char kPatch[] = "Launcher/patch.skn";
inline constexpr char kServerList[] = "Launcher/serverlist.skn";
inline constexpr char kServerList2[] = "Launcher/serverlist2.skn";
// By state: normal, pressed or selected, disabled.
inline constexpr const char* kStart[3] = {"Launcher/start0.skn", "Launcher/start1.skn", "Launcher/start2.skn"};
inline constexpr const char* kCancel[3] = {"Launcher/cancel0.skn", "Launcher/cancel1.skn", "Launcher/cancel2.skn"};
inline constexpr const char* kSetup[3] = {"Launcher/setup0.skn", "Launcher/setup1.skn", "Launcher/setup2.skn"};
inline constexpr const char* kRow[3] = {"Launcher/but_l_1.skn", "Launcher/but_server_sel.skn",
                                        "Launcher/but_server_cant.skn"};
inline constexpr const char* kTab[3] = {"Launcher/tap-sc-1.skn", "Launcher/tap-sc-2.skn", "Launcher/tap-sc-3.skn"};
}  // namespace Skin
