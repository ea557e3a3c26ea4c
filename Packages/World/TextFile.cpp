/*
 * Walks a text through one forward cursor and turns its words into checked numbers. NextRawLine
 * moves the cursor and empties the word list; NextLine builds on it and refills the list, which
 * Int, Float and Colour read by index without moving on. NextFloat takes the words in order and
 * fetches further lines when they run out. The words are views into the caller's text, so that
 * text must outlive the reader.
 */
#include "TextFile.h"

#include <charconv>
#include <cmath>

namespace world {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool TextFile::NextRawLine(std::string_view* line) {
    if (m_nPos >= m_text.size()) return false;
    size_t end = m_text.find('\n', m_nPos);
    if (end == std::string_view::npos) end = m_text.size();
    std::string_view raw = m_text.substr(m_nPos, end - m_nPos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // On a last line without a line end this goes one past the text, which the >= test above
    // allows for.
    m_nPos = end + 1;
    ++m_nLine;
    m_words.clear();
    m_nNextWord = 0;
    if (line) *line = raw;
    return true;
}

bool TextFile::NextLine() {
    std::string_view raw;
    while (NextRawLine(&raw)) {
        size_t i = 0;
        while (i < raw.size()) {
            while (i < raw.size() && IsBlank(raw[i])) ++i;
            // Tested only where a word starts: "a#b" stays one word, while "a #b" gives just "a".
            if (i >= raw.size() || raw[i] == '#') break;
            const size_t start = i;
            while (i < raw.size() && !IsBlank(raw[i])) ++i;
            m_words.push_back(raw.substr(start, i - start));
        }
        if (!m_words.empty()) return true;
    }
    return false;
}

bool TextFile::ReadHeader(std::string_view header, int version) {
    int found = 0;
    return NextLine() && Word(0) == header && Count() == 2 && Int(1, 0, 1000, &found) && found == version;
}

bool TextFile::Int(size_t i, long long lo, long long hi, long long* out) const {
    const std::string_view w = Word(i);
    long long value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    // The end test refuses a word with a tail, such as "12x".
    if (w.empty() || error != std::errc() || end != w.data() + w.size() || value < lo || value > hi) return false;
    *out = value;
    return true;
}

bool TextFile::Int(size_t i, int lo, int hi, int* out) const {
    long long value = 0;
    if (!Int(i, lo, hi, &value)) return false;
    *out = static_cast<int>(value);
    return true;
}

bool TextFile::Float(size_t i, float* out, float limit) const {
    const std::string_view w = Word(i);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (w.empty() || error != std::errc() || end != w.data() + w.size() || !std::isfinite(value) ||
        std::fabs(value) > limit)
        return false;
    *out = value;
    return true;
}

bool TextFile::Colour(size_t i, uint32_t* out) const {
    std::string_view w = Word(i);
    if (w.size() < 2 || w[0] != '0' || (w[1] != 'x' && w[1] != 'X')) return false;
    w.remove_prefix(2);
    if (w.size() != 6 && w.size() != 8) return false;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value, 16);
    if (error != std::errc() || end != w.data() + w.size()) return false;
    *out = w.size() == 6 ? (value | 0xFF000000u) : value;
    return true;
}

bool TextFile::NextFloat(float* out, float limit) {
    // A loop, since ListFrom may have set the index past this line's last word; NextLine sets it
    // back to 0.
    while (m_nNextWord >= m_words.size()) {
        if (!NextLine()) return false;
    }
    // The word is used up even when Float refuses it.
    return Float(m_nNextWord++, out, limit);
}

std::string TextFile::Error(const std::string& what) const { return "line " + std::to_string(m_nLine) + ": " + what; }

}  // namespace world
