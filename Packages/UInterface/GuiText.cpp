/*
 * Walks CP949 text from its first byte, since a trail byte cannot be told from a single-byte
 * character on its own, to find or cut at character ends; also escapes text for one-line records
 * and splits it at line breaks.
 */
#include "GuiText.h"

#include "Platform/Text.h"

namespace gui {

bool IsLead(unsigned char c) { return Platform::IsCp949LeadByte(c); }

size_t LastCharStart(std::string_view s) {
    size_t i = 0, last = 0;
    while (i < s.size()) {
        last = i;
        // A lead byte with nothing after it counts as one byte, so the walk stops at the end.
        i += (IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    }
    return last;
}

std::string CutToRoom(std::string_view s, size_t maxBytes) {
    size_t i = 0;
    while (i < s.size()) {
        size_t step = (IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return std::string(s.substr(0, i));
}

std::string EscapeLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else out.push_back(c);
    }
    return out;
}

std::vector<std::string> SplitAtNewlines(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = s.find('\n', start);
        if (nl == std::string_view::npos) {
            // The last piece is added even when empty: "a\n" gives "a" and "".
            out.emplace_back(s.substr(start));
            break;
        }
        out.emplace_back(s.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

}  // namespace gui
