// Byte-string helpers for CP949 text in the GUI: whole double-byte characters are never split.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// A C string that may be null, as a string ("" for null).
inline std::string S(const char* s) { return s ? s : ""; }

bool IsLead(unsigned char c);
// Offset of the last character of s (0 for an empty string).
size_t LastCharStart(std::string_view s);
// s cut to at most maxBytes without splitting a character.
std::string CutToRoom(std::string_view s, size_t maxBytes);
// The text with line breaks, tabs and backslashes escaped as \n, \t and \\ (for one-line records).
std::string EscapeLine(std::string_view s);
// Splits at '\n'.
std::vector<std::string> SplitAtNewlines(std::string_view s);

}  // namespace gui
