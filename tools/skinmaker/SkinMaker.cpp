// skinmaker: draws the launcher's skins as 24-bit BMP files from their description.
//   skinmaker <description> <output folder>
// The description (skins.txt beside this file) lists skins and the steps that paint them:
//   skin FILE WIDTH HEIGHT ... end            a picture, painted in the order of its steps
//   macro NAME ... endmacro, call NAME ARGS   steps shared by several skins, with $1..$9 for the args
// Steps (colours #RRGGBB, positions inside the skin):
//   fill X Y W H C | vgradient X Y W H TOP BOTTOM | hgradient X Y W H LEFT RIGHT
//   frame X Y W H C [THICKNESS] | bevel X Y W H LIGHT DARK [THICKNESS] | hline X Y W C | vline X Y H C
//   dots X Y W H C STEP | grain X Y W H AMOUNT SEED | diamond CX CY R C
//   text X Y SCALE C left|center|right TEXT...   (a 5 x 7 pixel font; for center X is the middle)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "PixelFont.h"
#include "tools/common/BmpWriter.h"

namespace {

struct Colour {
    int r = 0, g = 0, b = 0;
};

class Picture {
public:
    Picture(int w, int h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h) {}
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    // Drops points outside the picture, so the drawing functions below may run over an edge
    // without clipping for themselves.
    void Set(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_px[static_cast<size_t>(y) * m_w + x] = c;
    }
    // Has no bounds check, unlike Set: the caller must keep x and y inside the picture.
    Colour Get(int x, int y) const { return m_px[static_cast<size_t>(y) * m_w + x]; }
    std::string Bmp() const;

private:
    int m_w, m_h;
    std::vector<Colour> m_px;
};

std::string Picture::Bmp() const {
    return BmpWriter::Bmp24(m_w, m_h, [this](int x, int y) {
        const Colour c = Get(x, y);
        return static_cast<uint32_t>((c.r & 0xFF) << 16 | (c.g & 0xFF) << 8 | (c.b & 0xFF));
    });
}

// Goes from a at t = 0 to b at t = 1. The cast cuts off the fraction, so adding 0.5 rounds to
// nearest: 10 to 20 at t = 0.25 is 12.5 and gives 13.
Colour Mix(Colour a, Colour b, double t) {
    auto m = [t](int p, int q) { return static_cast<int>(p + (q - p) * t + 0.5); };
    return Colour{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void Fill(Picture& p, int x, int y, int w, int h, Colour c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) p.Set(i, j, c);
}

// Draws t nested rings, each one pixel further in. The bottom and right edges are painted second,
// so they also take the top right and bottom left corners. In a 10 x 6 frame, ring k = 1 is 8 x 4.
void Frame(Picture& p, int x, int y, int w, int h, Colour top, Colour bottom, int t) {
    for (int k = 0; k < t; ++k) {
        Fill(p, x + k, y + k, w - 2 * k, 1, top);
        Fill(p, x + k, y + k, 1, h - 2 * k, top);
        Fill(p, x + k, y + h - 1 - k, w - 2 * k, 1, bottom);
        Fill(p, x + w - 1 - k, y + k, 1, h - 2 * k, bottom);
    }
}

void Text(Picture& p, int x, int y, int scale, Colour c, const std::string& align, const std::string& text) {
    using namespace SkinMaker;
    // One scaled pixel comes off the end, so that the gap behind the last character does not shift
    // centred or right-aligned text to the left.
    int width = static_cast<int>(text.size()) * kGlyphAdvance * scale - scale;
    if (align == "center") x -= width / 2;
    else if (align == "right") x -= width;
    for (char ch : text) {
        if (const Glyph* g = FindGlyph(ch)) {
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (g->rows[row][col] == '#') Fill(p, x + col * scale, y + row * scale, scale, scale, c);
        }
        x += kGlyphAdvance * scale;
    }
}

// Reads the description in one pass: Run tracks whether it is inside a skin or a macro, and Step
// paints one line into the current picture. A macro must therefore stand above the first call to
// it.
class Maker {
public:
    bool Run(const std::string& description, const std::string& folder);

private:
    // Returns false so that callers can report and give up in one statement. Only Run advances the
    // line number, so an error in a macro's step names the line of the call.
    bool Fail(const std::string& why) {
        std::fprintf(stderr, "skinmaker: %s line %d: %s\n", m_file.c_str(), m_nLine, why.c_str());
        return false;
    }
    // *end is not zero when strtoul stopped early at a character that is not hexadecimal. #FF8000
    // gives 255, 128, 0; on failure *c keeps its value.
    bool ParseColour(const std::string& s, Colour* c) {
        if (s.size() != 7 || s[0] != '#') return false;
        char* end = nullptr;
        unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
        if (*end) return false;
        *c = Colour{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
        return true;
    }
    bool Step(Picture& p, const std::string& line);
    bool Save(const Picture& p, const std::string& path);

    std::string m_file;
    int m_nLine = 0;
    std::map<std::string, std::vector<std::string>> m_macros;
};

// A known step with too few words or a bad colour ends in the same error as an unknown one. Each
// need must stay in front of the a[i] it guards, which would otherwise read past the end.
bool Maker::Step(Picture& p, const std::string& line) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    std::vector<std::string> a;
    for (std::string w; in >> w;) a.push_back(w);
    auto need = [&](size_t n) { return a.size() >= n; };
    auto num = [&](size_t i) { return std::atoi(a[i].c_str()); };
    Colour c1, c2;
    if (op == "call") {
        if (!need(1) || !m_macros.count(a[0])) return Fail("unknown macro");
        // body is a copy, so the stored macro keeps its $ marks for the next call. a[0] is the
        // macro's name, which makes a[1] the value of $1; a missing argument becomes nothing. With
        // "call box 8 #FF0000", the line "fill $1 0 4 4 $2" runs as "fill 8 0 4 4 #FF0000".
        for (std::string body : m_macros[a[0]]) {
            for (size_t i = 9; i >= 1; --i) {
                std::string key = "$" + std::to_string(i);
                std::string value = i < a.size() ? a[i] : "";
                // The search goes on behind the inserted value, so an argument that contains its
                // own key cannot make this loop endless.
                for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + value.size()))
                    body.replace(at, key.size(), value);
            }
            if (!Step(p, body)) return false;
        }
        return true;
    }
    if (op == "fill" && need(5) && ParseColour(a[4], &c1)) {
        Fill(p, num(0), num(1), num(2), num(3), c1);
    } else if ((op == "vgradient" || op == "hgradient") && need(6) && ParseColour(a[4], &c1) && ParseColour(a[5], &c2)) {
        int x = num(0), y = num(1), w = num(2), h = num(3);
        bool vertical = op == "vgradient";
        // Counts the steps between lines, not the lines, so that the last line reaches the second
        // colour exactly: a height of 5 gives 4, and row 2 is halfway. The minimum of 1 avoids
        // dividing by zero for a single line.
        int span = std::max(1, (vertical ? h : w) - 1);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) p.Set(x + i, y + j, Mix(c1, c2, static_cast<double>(vertical ? j : i) / span));
    } else if (op == "frame" && need(5) && ParseColour(a[4], &c1)) {
        Frame(p, num(0), num(1), num(2), num(3), c1, c1, need(6) ? num(5) : 1);
    } else if (op == "bevel" && need(6) && ParseColour(a[4], &c1) && ParseColour(a[5], &c2)) {
        Frame(p, num(0), num(1), num(2), num(3), c1, c2, need(7) ? num(6) : 1);
    } else if (op == "hline" && need(4) && ParseColour(a[3], &c1)) {
        Fill(p, num(0), num(1), num(2), 1, c1);
    } else if (op == "vline" && need(4) && ParseColour(a[3], &c1)) {
        Fill(p, num(0), num(1), 1, num(2), c1);
    } else if (op == "dots" && need(6) && ParseColour(a[4], &c1) && num(5) > 0) {
        // Every second row of dots starts half a step in: with a step of 4, row 0 has dots at 0,
        // 4, 8 and row 4 at 2, 6, 10.
        for (int j = 0; j < num(3); j += num(5))
            for (int i = (j / num(5)) % 2 ? num(5) / 2 : 0; i < num(2); i += num(5)) p.Set(num(0) + i, num(1) + j, c1);
    } else if (op == "grain" && need(6)) {
        // A fixed pseudo-random grain, the same at every build.
        uint32_t seed = static_cast<uint32_t>(num(5)) * 2654435761u + 1;
        int amount = num(4);
        for (int j = num(1); j < num(1) + num(3) && j < p.Height(); ++j)
            for (int i = num(0); i < num(0) + num(2) && i < p.Width(); ++i) {
                seed = seed * 1103515245u + 12345u;
                // The remainder runs from 0 to 2 * amount, so an amount of 3 gives 0 to 6 and,
                // less 3, a shift of -3 to 3. All three channels get the same shift.
                int d = static_cast<int>((seed >> 16) % (2 * amount + 1)) - amount;
                // Skipped only after the number is drawn, so pixels cut off at the left or top
                // still use up their place in the sequence.
                if (i < 0 || j < 0) continue;
                Colour c = p.Get(i, j);
                auto clamp = [](int v) { return std::clamp(v, 0, 255); };
                p.Set(i, j, Colour{clamp(c.r + d), clamp(c.g + d), clamp(c.b + d)});
            }
    } else if (op == "diamond" && need(4) && ParseColour(a[3], &c1)) {
        int r = num(2);
        // Rows narrow with their distance from the centre: r = 2 gives rows of 1, 3, 5, 3 and 1
        // pixels.
        for (int j = -r; j <= r; ++j)
            for (int i = -r + std::abs(j); i <= r - std::abs(j); ++i) p.Set(num(0) + i, num(1) + j, c1);
    } else if (op == "text" && need(6) && ParseColour(a[3], &c1)) {
        std::string text;
        for (size_t i = 5; i < a.size(); ++i) text += (i > 5 ? " " : "") + a[i];
        Text(p, num(0), num(1), std::max(1, num(2)), c1, a[4], text);
    } else {
        return Fail("cannot read \"" + line + "\"");
    }
    return true;
}

bool Maker::Save(const Picture& p, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string bytes = p.Bmp();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Fail("cannot write " + path);
    return true;
}

bool Maker::Run(const std::string& description, const std::string& folder) {
    m_file = description;
    std::ifstream in(description);
    if (!in) return Fail("cannot be read");
    std::string line, macro;
    Picture* picture = nullptr;
    Picture current(1, 1);
    std::string target;
    while (std::getline(in, line)) {
        ++m_nLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string op;
        // Comes before the macro test, so blank and comment lines are not stored in macros.
        if (!(words >> op) || op[0] == '#') continue;
        if (!macro.empty()) {
            if (op == "endmacro") macro.clear();
            else m_macros[macro].push_back(line);
        } else if (op == "macro") {
            if (picture || !(words >> macro)) return Fail("a macro needs a name, outside a skin");
            // Also creates the entry, so an empty macro can be called, and a later macro of the
            // same name replaces the earlier one.
            m_macros[macro].clear();
        } else if (op == "skin") {
            int w = 0, h = 0;
            if (picture || !(words >> target >> w >> h) || w <= 0 || h <= 0 || w > 4096 || h > 4096)
                return Fail("skin FILE WIDTH HEIGHT, outside another skin");
            current = Picture(w, h);
            picture = &current;
        } else if (op == "end") {
            if (!picture) return Fail("end outside a skin");
            // Each skin is written at its end, so those finished before an error stay on disk.
            if (!Save(*picture, folder + "/" + target)) return false;
            picture = nullptr;
        } else if (!picture) {
            return Fail("a step outside a skin");
        } else if (!Step(*picture, line)) {
            return false;
        }
    }
    // A skin still open here has not been saved, so a forgotten end must count as an error.
    if (picture || !macro.empty()) return Fail("the description ends inside a skin or a macro");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: skinmaker <description> <output folder>\n");
        return 2;
    }
    Maker maker;
    return maker.Run(argv[1], argv[2]) ? 0 : 1;
}
