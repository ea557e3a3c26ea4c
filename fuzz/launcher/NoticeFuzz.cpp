// The update server's "notice.html" through the launcher's notice reader and its line wrapping.
#include <string>

#include "Platform/Text.h"
#include "launcher/NoticeText.h"

namespace {

std::string WithoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out.push_back(c);
    return out;
}

// One character: a byte, or a CP949 double-byte character.
bool OneCharacter(const std::string& s) {
    return s.size() == 1 || (s.size() == 2 && Platform::IsCp949LeadByte(static_cast<unsigned char>(s[0])));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    NoticeCharset(page);
    const int width = 8 + static_cast<int>(size % 397);
    auto measure = [](const std::string& text) { return 6 * static_cast<int>(text.size()); };
    for (const CNoticeBlock& block : NoticeBlocks(page)) {
        std::string joined;
        for (const std::string& line : WrapNoticeText(block.m_strText, width, measure)) {
            // A line fits unless it is one character wider than the whole line.
            if (line.empty() || (measure(line) > width && !OneCharacter(line))) __builtin_trap();
            joined += line;
        }
        // Wrapping only breaks at blanks and between characters: nothing else is lost or added.
        if (WithoutBlanks(joined) != WithoutBlanks(block.m_strText)) __builtin_trap();
    }
    return 0;
}
