// The readable descriptions the data makers read: lines of blank-separated words, '#' at the start of a
// word begins a comment, and a "[...]" word alone on a line opens a block. Numbers are decimal or 0x-hex
// integers and C-locale decimals.
#pragma once
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace DataMaker {

struct Line {
    int number = 0;
    std::vector<std::string> words;
    std::string text;  // the whole line as written

    // The line's text after its first word and one blank, verbatim (for raw lines).
    std::string Rest() const {
        size_t at = text.find_first_not_of(" \t");
        at = text.find_first_of(" \t", at);
        if (at == std::string::npos) return "";
        return text.substr(at + 1);
    }
    bool IsBlock() const { return words.size() == 1 && words[0].size() > 2 && words[0].front() == '[' && words[0].back() == ']'; }
    std::string BlockName() const { return words[0].substr(1, words[0].size() - 2); }
};

class Description {
public:
    explicit Description(const char* tool) : m_tool(tool) {}

    bool Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return Fail(0, "cannot read " + path);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            Line line;
            line.number = number;
            line.text = text;
            std::istringstream words(text);
            std::string word;
            while (words >> word) {
                if (word[0] == '#') break;
                line.words.push_back(word);
            }
            if (!line.words.empty()) m_lines.push_back(std::move(line));
        }
        return true;
    }

    const std::vector<Line>& Lines() const { return m_lines; }

    bool Fail(int line, const std::string& what) const {
        if (line > 0)
            std::fprintf(stderr, "%s: line %d: %s\n", m_tool, line, what.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", m_tool, what.c_str());
        return false;
    }
    bool Fail(const Line& line, const std::string& what) const { return Fail(line.number, what); }

    // Word n of the line as a number in [min, max].
    bool Integer(const Line& line, size_t n, long long min, long long max, long long* out) const {
        if (n >= line.words.size()) return Fail(line, "a value is missing");
        const std::string& w = line.words[n];
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(w.c_str(), &end, 0);
        if (errno || *end || v < min || v > max) return Fail(line, "bad number \"" + w + "\"");
        *out = v;
        return true;
    }
    template <class T>
    bool Integer(const Line& line, size_t n, long long min, long long max, T* out) const {
        long long v = 0;
        if (!Integer(line, n, min, max, &v)) return false;
        *out = static_cast<T>(v);
        return true;
    }
    bool Float(const Line& line, size_t n, float* out) const {
        if (n >= line.words.size()) return Fail(line, "a value is missing");
        const std::string& w = line.words[n];
        const char* first = w.data() + (w[0] == '+' ? 1 : 0);
        auto [end, error] = std::from_chars(first, w.data() + w.size(), *out);
        if (error != std::errc() || end != w.data() + w.size()) return Fail(line, "bad number \"" + w + "\"");
        return true;
    }
    // A "box <file> <min x> <min y> <min z> <max x> <max y> <max z> <AARRGGBB>" line's numbers.
    bool Box(const Line& line, float corners[6], long long* colour) const {
        if (!Words(line, 9)) return false;
        for (size_t i = 0; i < 6; ++i)
            if (!Float(line, i + 2, &corners[i])) return false;
        return Integer(line, 8, 0, 0xFFFFFFFFLL, colour);
    }
    bool Words(const Line& line, size_t count) const {
        if (line.words.size() != count)
            return Fail(line, "\"" + line.words[0] + "\" takes " + std::to_string(count - 1) + " values");
        return true;
    }

private:
    const char* m_tool;
    std::vector<Line> m_lines;
};

// Writes the bytes, making the file's folders first.
inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A file that a maker writes below its output folder.
struct Output {
    std::string path;
    std::string bytes;
};

// The run of a maker that builds its files from the description, then writes them all:
//   <tool> <description> <output folder>
inline int RunMaker(int argc, char** argv, const char* tool, bool (*build)(const Description&, std::vector<Output>*)) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description> <output folder>\n", tool);
        return 2;
    }
    Description d(tool);
    std::vector<Output> outputs;
    if (!d.Read(argv[1]) || !build(d, &outputs)) return 1;
    for (const Output& o : outputs)
        if (!WriteFile(std::string(argv[2]) + "/" + o.path, o.bytes)) return 1;
    return 0;
}

}  // namespace DataMaker
