// Reading the client's error log in tests. Its lines are "[source/line][YYYY/MM/DD hh:mm:ss] text" for
// assertions and "[YYYY/MM/DD hh:mm:ss] text" for messages.
#pragma once
#include <string>
#include <vector>

namespace support {

// Every time stamp as "[T]" and every source line as "L": "[GameClient\Src\app\WinMain/L][T] text".
std::string NormaliseLog(const std::string& log);
// The texts of the lines (after the bracketed prefixes); with a source ("GameClient\\Src\\game\\Game"),
// only the assertion lines of that source.
std::vector<std::string> LogTexts(const std::string& log, const std::string& source = "");
// Lines whose text is exactly the text.
int CountLogText(const std::string& log, const std::string& text, const std::string& source = "");

}  // namespace support
