// The package's own text files (billboards): a header word and a version on the first line,
// then lines of a keyword and its values; '#' starts a comment line. Numbers read in the C locale.
#pragma once
#include <locale>
#include <sstream>
#include <string>

namespace graphics3d {

// Hands every line's keyword and the stream of its values to line(), which returns false for a line it
// cannot take. false when the header is not (header, version) or a line was refused.
template <class Line>
bool ReadKeywordText(const std::string& text, const char* header, int version, Line line) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string word, rest;
    int given = 0;
    if (!(in >> word >> given) || word != header || given != version) return false;
    std::getline(in, rest);
    while (std::getline(in, rest)) {
        std::istringstream fields(rest);
        fields.imbue(std::locale::classic());
        std::string keyword;
        if (!(fields >> keyword) || keyword[0] == '#') continue;
        if (!line(keyword, fields)) return false;
    }
    return true;
}

}  // namespace graphics3d
