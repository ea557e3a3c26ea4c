// The clipboard with a named format of its own, on X11: the CLIPBOARD selection with a target of that
// name. The process keeps serving what it put there until another owner takes the selection or the
// process ends.
#pragma once
#include <string>

namespace Platform {
// Takes the clipboard and puts bytes under the format, replacing what was there (other formats
// included). False when there is no display or the selection cannot be taken.
bool PutClipboardBlock(const char* format, const std::string& bytes);
// The bytes held under the format: true with them, true with *present false when the clipboard holds no
// such block, false when the clipboard cannot be opened (no display).
bool GetClipboardBlock(const char* format, std::string* bytes, bool* present);
// Stops offering what PutClipboardBlock put there (before the display it was put on goes away).
void ReleaseClipboard();
}  // namespace Platform
