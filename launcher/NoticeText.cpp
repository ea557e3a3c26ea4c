/*
 * Turns the raw bytes of an HTML page into CP949 text that can be drawn line by line. The bytes
 * are first brought to UTF-8, by the declared charset or by looking at them. One forward pass then
 * drops the tags and feeds characters and decoded entities to a block builder, which converts each
 * block to CP949 as it closes. Wrapping is a separate step on a block's text, with a measuring
 * function that the caller supplies. Scanning in UTF-8 lets the pass go byte by byte: in valid
 * UTF-8 no byte of a multi-byte character can equal '<', '&' or a quote.
 */
#include "launcher/NoticeText.h"
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Platform/Text.h"

namespace {

// Works byte by byte and keeps the length, so an offset found in the lowered copy is also valid in
// the original. The cast matters because std::tolower is undefined for negative char values.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Zero, surrogates and values past 0x10FFFF become '?', so a numeric entity cannot put a NUL or an
// unencodable value into the text. Example: 0xAC00 takes the three-byte branch and gives EA B0 80.
void AppendUtf8(std::string* out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = '?';
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Checks lead bytes and their continuation bytes. nonAscii tells a page with real multi-byte
// characters from a plain ASCII one, which is valid UTF-8 whatever its charset; it is meaningful
// only when the result is true.
bool ValidUtf8(const std::string& s, bool* nonAscii) {
    *nonAscii = false;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Refuses a stray continuation byte, the lead bytes C0 and C1 (overlong forms of ASCII)
        // and a sequence cut off by the end of the string. The last test also keeps s[i + k] below
        // in range.
        if (more < 0 || (more == 1 && c < 0xC2) || (more > 0 && i + more >= s.size())) return false;
        if (more > 0) *nonAscii = true;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

std::string Latin1ToUtf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) AppendUtf8(&out, c);
    return out;
}

struct NamedEntity {
    const char* name;
    uint32_t cp;
};
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", ' '},     {"copy", 0xA9},    {"reg", 0xAE},     {"middot", 0xB7},  {"deg", 0xB0},
    {"times", 0xD7},   {"laquo", 0xAB},   {"raquo", 0xBB},   {"hellip", 0x2026}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
    {"bull", 0x2022},  {"trade", 0x2122},
};

// Decodes the entity at s[i] == '&'; false (nothing taken) when it is not one.
bool DecodeEntity(const std::string& s, size_t* i, std::string* out) {
    // The ';' must come within 12 bytes of the '&', so a bare '&' in running text does not swallow
    // the words up to some later semicolon.
    size_t semi = s.find(';', *i + 1);
    if (semi == std::string::npos || semi - *i > 12) return false;
    std::string name = s.substr(*i + 1, semi - *i - 1);
    uint32_t cp = 0;
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        const char* digits = name.c_str() + (hex ? 2 : 1);
        if (!*digits) return false;
        char* end = nullptr;
        unsigned long v = std::strtoul(digits, &end, hex ? 16 : 10);
        // Any character left after the digits refuses the entity, and the caller then shows the
        // '&' as written. Example: "&#x41;" has the digits "41", read in base 16 as 65, which is
        // 'A'.
        if (*end || v > 0x10FFFF) return false;
        cp = static_cast<uint32_t>(v);
    } else {
        bool found = false;
        for (const NamedEntity& e : kEntities)
            if (name == e.name) cp = e.cp, found = true;
        if (!found) return false;
    }
    AppendUtf8(out, cp);
    *i = semi + 1;
    return true;
}

bool IsNameChar(unsigned char c) { return std::isalnum(c) != 0; }

// Elements whose content is not shown.
bool Hidden(const std::string& tag) { return tag == "script" || tag == "style" || tag == "title" || tag == "template"; }

// Both the opening and the closing tag of these end the current block. Table cells are left out on
// purpose: they stay on their row's line, parted by a blank.
bool Block(const std::string& tag) {
    static const char* const kBlocks[] = {"p",  "div", "h1",  "h2",    "h3",      "h4",      "h5",     "h6",
                                          "ul", "ol",  "li",  "table", "tr",      "pre",     "hr",     "blockquote",
                                          "dl", "dt",  "dd",  "center", "section", "article", "header", "footer",
                                          "form", "address", "body", "nav", "main", "aside"};
    for (const char* b : kBlocks)
        if (tag == b) return true;
    return false;
}

bool Heading(const std::string& tag) { return tag == "h1" || tag == "h2" || tag == "h3" || tag == "h4"; }

// Characters pages often use that CP949 lacks, by the nearest that it has.
struct Substitute {
    const char* utf8;
    const char* with;
};
constexpr Substitute kSubstitutes[] = {
    {"\xE2\x80\x94", "\xE2\x80\x95"},  // em dash -> horizontal bar
    {"\xE2\x80\x93", "-"},              // en dash
    {"\xE2\x80\xA2", "\xC2\xB7"},      // bullet -> middle dot
    {"\xC2\xA9", "(c)"},
    {"\xC2\xA0", " "},
    {"\xC2\xAB", "<<"},
    {"\xC2\xBB", ">>"},
};

// The substitutions must come before the conversion, since they match UTF-8 byte sequences.
// Example: "&copy;" is decoded to U+00A9, stored as C2 A9, and leaves here as "(c)".
std::string ToCp949(std::string utf8) {
    for (const Substitute& sub : kSubstitutes) {
        const size_t n = std::strlen(sub.utf8);
        for (size_t at = utf8.find(sub.utf8); at != std::string::npos; at = utf8.find(sub.utf8, at + 1))
            utf8.replace(at, n, sub.with);
    }
    return Platform::Utf8ToCp949(utf8);
}

// Gathers text into the current block and closes it at each break. White space is held back as a
// pending blank and written only when more text follows, so runs shrink to one blank and none
// starts a block. The text stays UTF-8 until Flush because Text receives single bytes, and
// converting earlier would split characters.
class CBlockBuilder {
public:
    void Break(bool paragraph) {
        // The flush comes first so that the text gathered so far keeps its own flags; the
        // paragraph mark is meant for the next block. The same order holds in SetHeading.
        Flush();
        if (paragraph) m_bNextParagraph = true;
    }
    void SetHeading(bool heading) {
        Flush();
        m_bHeading = heading;
    }
    void Text(const std::string& utf8, bool keepSpaces) {
        for (char c : utf8) {
            if (!keepSpaces && IsSpace(static_cast<unsigned char>(c))) {
                // White space before the block's first character is dropped, as there is nothing
                // yet to part it from.
                m_bPendingSpace = !m_text.empty();
                continue;
            }
            if (m_bPendingSpace) m_text.push_back(' ');
            m_bPendingSpace = false;
            m_text.push_back(c);
        }
    }
    // Adds text without collapsing it, so a blank that came from an entity is kept even beside
    // another blank. Flush still trims blanks at the block's end.
    void Literal(const std::string& utf8) {
        if (m_bPendingSpace) m_text.push_back(' ');
        m_bPendingSpace = false;
        m_text += utf8;
    }
    std::vector<CNoticeBlock> Finish() {
        Flush();
        return std::move(m_blocks);
    }

private:
    void Flush() {
        m_bPendingSpace = false;
        size_t end = m_text.find_last_not_of(' ');
        // With nothing but blanks find_last_not_of gives npos, and the whole text is erased, so no
        // empty block is made.
        m_text.erase(end == std::string::npos ? 0 : end + 1);
        if (!m_text.empty()) {
            CNoticeBlock b;
            b.m_strText = ToCp949(m_text);
            b.m_bHeading = m_bHeading;
            // The first block never starts a paragraph, as nothing stands above it.
            b.m_bParagraph = m_bNextParagraph && !m_blocks.empty();
            m_blocks.push_back(std::move(b));
            // Cleared only when a block was really made. In "</p><p>" or "<p><br>text" the empty
            // flushes between leave the mark standing for the text that follows.
            m_bNextParagraph = false;
        }
        m_text.clear();
    }

    std::vector<CNoticeBlock> m_blocks;
    std::string m_text;  // UTF-8
    bool m_bPendingSpace = false;
    bool m_bHeading = false;
    bool m_bNextParagraph = false;
};

}  // namespace

std::string NoticeCharset(const std::string& html) {
    // Only the first 8192 bytes are searched. Lowering them makes the search ignore case and gives
    // the result in lower case, which NoticeToUtf8 relies on when it compares names.
    std::string lower = Lower(html.substr(0, 8192));
    for (size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 5)) {
        size_t end = lower.find('>', at);
        std::string tag = lower.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Searching the whole tag finds both charset="euc-kr" and content="text/html;
        // charset=euc-kr". A <meta> without a usable value is passed over and the next one is
        // tried.
        size_t cs = tag.find("charset");
        if (cs == std::string::npos) continue;
        size_t i = cs + 7;
        while (i < tag.size() && IsSpace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && (IsSpace(static_cast<unsigned char>(tag[i])) || tag[i] == '"' || tag[i] == '\'')) ++i;
        size_t start = i;
        while (i < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[i])) || std::strchr("-_.:", tag[i]))) ++i;
        if (i > start) return tag.substr(start, i - start);
    }
    return {};
}

std::string NoticeToUtf8(const std::string& bytes) {
    // A byte order mark outranks any declared charset, and it is cut off so that it does not show
    // up as text.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    std::string cs = NoticeCharset(bytes);
    if (cs == "utf-8" || cs == "utf8") return bytes;
    static const char* const kKorean[] = {"euc-kr", "cp949", "ks_c_5601-1987", "ks_c_5601", "x-windows-949",
                                          "windows-949", "uhc", "ksc5601", "korean", "euckr"};
    for (const char* k : kKorean)
        if (cs == k) return Platform::Cp949ToUtf8(bytes);
    if (cs == "iso-8859-1" || cs == "latin1" || cs == "us-ascii" || cs == "ascii" || cs == "windows-1252" ||
        cs == "cp1252")
        return Latin1ToUtf8(bytes);
    bool nonAscii = false;
    // Reached when the charset is missing or not known here. Multi-byte characters that are valid
    // UTF-8 outweigh an unknown name; a pure ASCII page is returned as it is only when it declared
    // nothing. The rest is taken as CP949.
    if (ValidUtf8(bytes, &nonAscii) && (nonAscii || cs.empty())) return bytes;
    return Platform::Cp949ToUtf8(bytes);
}

std::vector<CNoticeBlock> NoticeBlocks(const std::string& pageBytes) {
    const std::string s = NoticeToUtf8(pageBytes);
    CBlockBuilder b;
    bool pre = false;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        // Comments must be tried before tags: the tag branch also accepts '!' and would end at the
        // first '>' inside the comment. An unclosed comment hides the rest of the page.
        if (c == '<' && s.compare(i, 4, "<!--") == 0) {
            size_t end = s.find("-->", i + 4);
            i = end == std::string::npos ? s.size() : end + 3;
            continue;
        }
        bool closing = i + 1 < s.size() && s[i + 1] == '/';
        size_t nameAt = i + (closing ? 2 : 1);
        // A '<' counts as markup only before a letter, '!' or '?', also after a slash. In "a < b"
        // it therefore falls through and is shown as text.
        if (c == '<' && nameAt < s.size() &&
            (std::isalpha(static_cast<unsigned char>(s[nameAt])) || s[nameAt] == '!' || s[nameAt] == '?')) {
            size_t n = nameAt;
            while (n < s.size() && IsNameChar(static_cast<unsigned char>(s[n]))) ++n;
            std::string tag = Lower(s.substr(nameAt, n - nameAt));
            // The tag ends at the first '>' outside quotes.
            char quote = 0;
            // Tracking quotes keeps a '>' inside an attribute value, as in title="a>b", from
            // ending the tag early. A tag that never ends takes the rest of the page.
            size_t end = n;
            for (; end < s.size(); ++end) {
                if (quote) {
                    if (s[end] == quote) quote = 0;
                } else if (s[end] == '"' || s[end] == '\'') {
                    quote = s[end];
                } else if (s[end] == '>') {
                    break;
                }
            }
            i = end == s.size() ? end : end + 1;
            // The content is skipped unparsed up to its closing tag, so a '<' in a script opens
            // nothing. Without a closing tag the loop ends, and the text gathered before it is
            // still returned.
            if (!closing && Hidden(tag)) {
                std::string lower = Lower(s.substr(i));
                size_t close = lower.find("</" + tag);
                if (close == std::string::npos) break;
                size_t gt = s.find('>', i + close);
                i = gt == std::string::npos ? s.size() : gt + 1;
                continue;
            }
            if (tag == "br") {
                b.Break(false);
            } else if (tag == "td" || tag == "th") {
                // Sent as collapsible white space, so the blanks of closing and opening cell tags
                // merge into one and a row's first cell gets none.
                b.Text(" ", false);
            } else if (Block(tag)) {
                b.Break(true);
                // Must follow Break, which has already closed the text before the tag under the
                // old heading flag. The closing tag turns the flag off in the same way.
                if (Heading(tag)) b.SetHeading(!closing);
                if (tag == "pre") pre = !closing;
                if (tag == "li" && !closing) b.Literal("- ");
            }
            continue;
        }
        if (c == '&') {
            std::string decoded;
            // Decoded text goes straight to the builder and is not scanned again, so "&lt;b&gt;"
            // shows as "<b>" and opens no tag. On success DecodeEntity has already moved i past
            // the ';'.
            if (DecodeEntity(s, &i, &decoded)) {
                b.Literal(decoded);
                continue;
            }
        }
        // Inside <pre> each line becomes a block of its own, with its leading blanks kept; blank
        // lines yield no block.
        if (pre && c == '\n') {
            b.Break(false);
        } else {
            b.Text(std::string(1, c), pre);
        }
        ++i;
    }
    return b.Finish();
}

std::vector<std::string> WrapNoticeText(const std::string& cp949, int width,
                                        const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& t) { return measure(t) <= width; };
    auto breakWord = [&](const std::string& word) {
        // Character by character: one byte, or two for a CP949 double-byte character.
        for (size_t i = 0; i < word.size();) {
            size_t len = Platform::IsCp949LeadByte(static_cast<unsigned char>(word[i])) && i + 1 < word.size() ? 2 : 1;
            std::string next = line + word.substr(i, len);
            // A character always goes onto an empty line, even when it alone is too wide, so the
            // loop ends for any width. The last piece stays in line and the next words may join
            // it. Example, one unit per byte and width 5: "abcdefgh i" gives "abcde" and "fgh i".
            if (!line.empty() && !fits(next)) {
                lines.push_back(line);
                line = word.substr(i, len);
            } else {
                line = next;
            }
            i += len;
        }
    };
    size_t i = 0;
    while (i < cp949.size()) {
        // Searching for the blank bytewise is sound in CP949, whose second bytes start at 0x41.
        // Empty words from runs of blanks are skipped below, so such runs shrink to one.
        size_t space = cp949.find(' ', i);
        std::string word = cp949.substr(i, space == std::string::npos ? std::string::npos : space - i);
        i = space == std::string::npos ? cp949.size() : space + 1;
        if (word.empty()) continue;
        std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
        } else if (fits(word)) {
            lines.push_back(line);
            line = word;
        } else {
            // A word wider than a line starts its own and is broken where the line is full.
            if (!line.empty()) lines.push_back(line);
            line.clear();
            breakWord(word);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
