// The line reader of the World's text formats (zones, effects, lights): lines split into words at
// blanks, a word beginning with '#' ends its line, empty lines are skipped. Numbers are read the same
// whatever the process locale; every read is checked, so a damaged file only fails its reader.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace world {

class TextFile {
public:
    explicit TextFile(std::string_view text) : m_text(text) {}

    // The next line with a word on it; false at the end of the text.
    bool NextLine();
    // Whether the first line is "<header> <version>" with that version.
    bool ReadHeader(std::string_view header, int version);
    // The next line as it stands (for grids of characters), without its line end; false at the end.
    bool NextRawLine(std::string_view* line);
    int LineNumber() const { return m_nLine; }

    size_t Count() const { return m_words.size(); }
    std::string_view Word(size_t i) const { return i < m_words.size() ? m_words[i] : std::string_view(); }
    // The word as a whole number within [lo, hi].
    bool Int(size_t i, long long lo, long long hi, long long* out) const;
    bool Int(size_t i, int lo, int hi, int* out) const;
    // A finite number within [-limit, limit].
    bool Float(size_t i, float* out, float limit = 1.0e6f) const;
    // "0xRRGGBB" or "0xAARRGGBB" (eight digits keep their alpha; six get 0xFF).
    bool Colour(size_t i, uint32_t* out) const;

    // Numbers from the word after `word` of this line on, across line ends, for long lists; LineDone
    // tells whether the list ended with its line.
    void ListFrom(size_t word) { m_nNextWord = word; }
    bool NextFloat(float* out, float limit = 1.0e6f);
    bool LineDone() const { return m_nNextWord >= m_words.size(); }

    // "line N: what" for the logs.
    std::string Error(const std::string& what) const;

private:
    std::string_view m_text;
    size_t m_nPos = 0;
    int m_nLine = 0;
    std::vector<std::string_view> m_words;
    size_t m_nNextWord = 0;  // for NextFloat
};

}  // namespace world
