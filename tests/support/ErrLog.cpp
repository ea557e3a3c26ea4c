/*
 * Takes the client's error log apart as text, so that tests can compare messages without depending
 * on times or source lines. CountLogText builds on LogTexts, while NormaliseLog works alone on the
 * whole log.
 */
#include "support/ErrLog.h"

#include <regex>
#include <sstream>

namespace support {

std::string NormaliseLog(const std::string& log) {
    static const std::regex stamp(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\])");
    static const std::regex line(R"(\[([^\]/\n]*)/\d+\]\[T\])");
    // The stamps go first, because the second pattern finds a source line by the "[T]" that
    // follows it.
    return std::regex_replace(std::regex_replace(log, stamp, "[T]"), line, "[$1/L][T]");
}

std::vector<std::string> LogTexts(const std::string& log, const std::string& source) {
    std::istringstream in(log);
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        // "[source/line]" stands right before the time stamp; the stamp is followed by a blank.
        size_t end = line[0] == '[' ? line.find(']') : std::string::npos;
        // A second bracket right after the first one marks an assertion, and the text then starts
        // after that second bracket. Lines without a closing bracket and a blank are skipped.
        const bool assertion = end != std::string::npos && end + 1 < line.size() && line[end + 1] == '[';
        if (assertion) end = line.find(']', end + 1);
        if (end == std::string::npos || end + 1 >= line.size() || line[end + 1] != ' ') continue;
        if (!source.empty() && (!assertion || line.rfind("[" + source + "/", 0) != 0)) continue;
        texts.push_back(line.substr(end + 2));
    }
    return texts;
}

int CountLogText(const std::string& log, const std::string& text, const std::string& source) {
    int count = 0;
    for (const std::string& t : LogTexts(log, source)) count += t == text;
    return count;
}

}  // namespace support
