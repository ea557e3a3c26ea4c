// A GUI mode's layout file ("GUI/<MODE>.ui") through the layout parser.
#include <string>

#include "Packages/UInterface/GuiLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    gui::Layout layout;
    layout.designWidth = -1;
    std::string error;
    if (!gui::ParseLayout(text, &layout, &error)) {
        // A refused file says where and leaves the caller's layout as it was.
        if (error.empty() || layout.designWidth != -1 || !layout.dialogs.empty()) __builtin_trap();
        return 0;
    }
    if (layout.designWidth <= 0 || layout.designHeight <= 0) __builtin_trap();
    for (const gui::DialogDef& dialog : layout.dialogs)
        for (const gui::ControlDef& control : dialog.controls)
            if (control.w < 0 || control.h < 0 || control.maxLength < 0 || control.maxLength > 255) __builtin_trap();
    return 0;
}
