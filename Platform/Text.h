// Text conversion between the system's code-page-949 bytes and UTF-8 (what a person sees and types).
#pragma once
#include <string>
#include <string_view>

namespace Platform {
// Bytes that do not convert become '?'.
std::string Cp949ToUtf8(std::string_view cp949);
std::string Utf8ToCp949(std::string_view utf8);
// Nonzero when c is the lead byte of a CP949 double-byte character.
bool IsCp949LeadByte(unsigned char c);
}  // namespace Platform
