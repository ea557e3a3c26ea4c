// The update server's "notice.html" read as the notice browser reads it: converted to UTF-8, its nesting
// counted, its pictures' addresses found (the bytes also read as a picture's header), then laid out by
// litehtml without a window (fixed-width metrics).
#include <string>

#include "Platform/PictureHeader.h"
#include "launcher/NoticePage.h"
#include "launcher/NoticeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = NoticeToUtf8(page);
    const int depth = NoticeNestingDepth(utf8);
    if (depth < 0) __builtin_trap();
    for (const std::string& src : NoticePictureSources(utf8))
        if (src.empty()) __builtin_trap();
    int w = 0, h = 0;
    if (Platform::PictureSize(data, size, &w, &h) && (w <= 0 || h <= 0)) __builtin_trap();
    CNoticePage notice;
    const int width = 16 + static_cast<int>(size % 640);
    bool loaded = notice.Load(utf8, nullptr, width, 284);
    // A page deeper than the limit is never handed to litehtml.
    if (loaded && depth > CNoticePage::kDeepestNesting) __builtin_trap();
    if (loaded && notice.Height() < 0) __builtin_trap();
    return 0;
}
