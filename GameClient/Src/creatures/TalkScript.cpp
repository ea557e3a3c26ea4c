/*
 * Parses the talk script into fixed line slots, an alias table and reply lists, and answers
 * lookups from them. Load clears the tables, opens the file and passes one Reader to a section
 * method for each opening tag it meets. The section methods share the Reader's position: each
 * consumes lines up to its own end, and Load goes on from there. Lookups never touch the file, but
 * the references they return into the tables last only until the next Clear or Load.
 */
#include "creatures/TalkScript.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Platform/Files.h"
#include "base/ErrLog.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/creatures/May.cpp"

namespace {

// "sscanf 오류"
constexpr char SCAN_ERROR[] = "sscanf \xbf\xc0\xb7\xf9";
// "존재 하지 않는 상태 입니다."
constexpr char UNKNOWN_STATE[] =
    "\xc1\xb8\xc0\xe7 \xc7\xcf\xc1\xf6 \xbe\xca\xb4\xc2 \xbb\xf3\xc5\xc2 \xc0\xd4\xb4\xcf\xb4\xd9.";

constexpr char LEVEL_TAG[] = "[LEVEL]";
constexpr char LEVEL_END[] = "[/LEVEL]";
constexpr char DEFINEWORD_TAG[] = "[DEFINEWORD]";
constexpr char DEFINEWORD_END[] = "[/DEFINEWORD]";
constexpr char TALK_TAG[] = "[TALK]";
constexpr char TALK_END[] = "[/TALK]";
constexpr char WORD_TAG[] = "[WORD]";
constexpr char WORD_END[] = "[/WORD]";

// The index doubles as the slot number in ReadLevel, except for TALK_STOP, whose slot depends on
// the level.
struct StateTag {
    const char* szTag;
    int nIndex;
};
constexpr StateTag STATE_TAGS[] = {
    {"[STOP]", TALK_STOP},
    {"[MOVE]", TALK_MOVE},
    {"[FOLLOW]", TALK_FOLLOW},
    {"[DEAD]", TALK_DEAD},
    {"[START]", TALK_START},
    {"[LEVELUP]", TALK_LEVELUP},
    {"[ATTACK]", TALK_ATTACK},
    {"[PARTY_CREATE]", TALK_PARTY_CREATE},
    {"[PARTY_FAIL]", TALK_PARTY_FAIL},
    {"[PARTY_JOIN]", TALK_PARTY_JOIN},
    {"[PARTY_DESTORY]", TALK_PARTY_DESTROY},
};

// The blanks of "%s".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The n-th blank-separated word (0 first), cut to a word's room; false when the line has fewer words.
bool TalkWord(const char* szLine, int n, std::string* pWord) {
    const char* p = szLine;
    for (int i = 0;; ++i) {
        while (*p && IsBlank(*p)) ++p;
        if (!*p) return false;
        const char* pStart = p;
        while (*p && !IsBlank(*p)) ++p;
        // Words before the n-th are skipped: for "[WORD] hello", n = 0 gives "[WORD]" and n = 1
        // gives "hello".
        if (i < n) continue;
        const size_t nLength = static_cast<size_t>(p - pStart);
        LOG_ASSERT(nLength < TALK_WORD_SIZE);
        pWord->assign(pStart, nLength < TALK_WORD_SIZE ? nLength : TALK_WORD_SIZE - 1);
        return true;
    }
}

// "%d" after the line's first word; false when no number follows.
bool LevelNumber(const char* szLine, int* pNumber) {
    const char* p = szLine;
    while (*p && IsBlank(*p)) ++p;
    while (*p && !IsBlank(*p)) ++p;
    char* pEnd = nullptr;
    // The number is read right after the first word, and strtol skips the blanks itself. "[LEVEL]
    // 3" gives 3; with no digits pEnd stays at p, which marks the failure.
    const long nValue = std::strtol(p, &pEnd, 10);
    if (pEnd == p) return false;
    *pNumber = static_cast<int>(nValue < INT_MIN ? INT_MIN : nValue > INT_MAX ? INT_MAX : nValue);
    return true;
}

size_t LineEnd(const char* szLine) {
    size_t n = std::strlen(szLine);
    while (n > 0 && (szLine[n - 1] == '\n' || szLine[n - 1] == '\r')) --n;
    return n;
}

// The text from the first double quote to the next one, or to the end of the line (its break left
// out); false when the line has no double quote.
bool QuotedText(const char* szLine, std::string* pText) {
    const char* pOpen = std::strchr(szLine, '"');
    if (!pOpen) return false;
    const char* pClose = std::strchr(pOpen + 1, '"');
    // An unclosed quote runs to the end of the line, so both "hi" and "hi without its closing
    // quote give hi.
    const size_t nEnd = pClose ? static_cast<size_t>(pClose - szLine) : LineEnd(szLine);
    const size_t nStart = static_cast<size_t>(pOpen + 1 - szLine);
    pText->assign(szLine + nStart, nEnd > nStart ? nEnd - nStart : 0);
    return true;
}

// Every text that stands between a pair of double quotes.
std::vector<std::string> QuotedPairs(const char* szLine) {
    std::vector<std::string> texts;
    for (const char* p = std::strchr(szLine, '"'); p;) {
        const char* pClose = std::strchr(p + 1, '"');
        // An opening quote without a partner is dropped here, unlike in QuotedText, which takes
        // the rest of the line.
        if (!pClose) break;
        texts.emplace_back(p + 1, static_cast<size_t>(pClose - p - 1));
        p = std::strchr(pClose + 1, '"');
    }
    return texts;
}

// An unknown tag is logged and then treated as [STOP], so its lines land in the stop slot of the
// current level.
int StateIndex(const std::string& strTag) {
    for (const StateTag& tag : STATE_TAGS)
        if (strTag == tag.szTag) return tag.nIndex;
    LOG_ASSERT_MSG(UNKNOWN_STATE);
    return TALK_STOP;
}

}  // namespace

// The file's lines as fgets reads them into 256 bytes: a longer line comes in pieces.
class CTalkScript::Reader {
public:
    // Takes over the open file and closes it in the destructor, so Load needs no close on its
    // return path.
    explicit Reader(FILE* pFile) : m_pFile(pFile) {}
    ~Reader() { std::fclose(m_pFile); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next line and its first word (empty for a line without one); false at the end of the file.
    bool Next() {
        if (!std::fgets(m_szLine, sizeof m_szLine, m_pFile)) return false;
        // TalkWord leaves its output alone on failure; without the clear, a blank line would keep
        // the previous line's token and not count as empty.
        if (!TalkWord(m_szLine, 0, &m_strToken)) m_strToken.clear();
        return true;
    }
    const char* Line() const { return m_szLine; }
    const std::string& Token() const { return m_strToken; }
    bool IsEmpty() const { return m_strToken.empty(); }

private:
    FILE* m_pFile;
    char m_szLine[TALK_LINE_SIZE] = {};
    std::string m_strToken;
};

CTalkScript::CTalkScript() { Clear(); }

void CTalkScript::Clear() {
    std::memset(m_aSlot, 0, sizeof m_aSlot);
    m_mapAlias.clear();
    m_mapWord.clear();
    m_vecReplies.clear();
}

bool CTalkScript::Load(const char* szPath) {
    // Runs before the file is opened, so a failed Load also leaves the tables empty.
    Clear();
    FILE* pFile = szPath ? Platform::OpenFile(szPath, "rt") : nullptr;
    if (!pFile) return false;
    Reader reader(pFile);
    while (reader.Next()) {
        if (reader.Token() == LEVEL_TAG) {
            ReadLevel(reader, reader.Line());
        } else if (reader.Token() == DEFINEWORD_TAG) {
            ReadDefineWord(reader);
        } else if (reader.Token() == TALK_TAG) {
            // An empty line inside a reply block stops the reading here, yet Load still returns
            // true with what it has read so far.
            if (!ReadTalk(reader)) break;
        }
    }
    return true;
}

// Reads the state blocks of one level until its closing tag or the end of the file. A missing
// number is logged and counts as level 0.
void CTalkScript::ReadLevel(Reader& reader, const char* szLine) {
    int nLevel = 0;
    if (!LevelNumber(szLine, &nLevel)) {
        LOG_ASSERT_MSG(SCAN_ERROR);
        nLevel = 0;
    }
    while (reader.Next()) {
        if (reader.IsEmpty()) continue;
        if (reader.Token() == LEVEL_END) return;
        const int nState = StateIndex(reader.Token());
        int nSlot = nState;
        // Level 3 puts its stop lines into slot 18, and the highest level, 19, into slot 114,
        // within the 120 slots. For a level out of range, -1 makes ReadStateBlock consume the
        // block without storing it.
        if (nState == TALK_STOP) nSlot = nLevel >= 0 && nLevel < TALK_LEVEL_COUNT ? 6 * nLevel : -1;
        ReadStateBlock(reader, nSlot);
    }
}

void CTalkScript::ReadStateBlock(Reader& reader, int nSlot) {
    int nLine = 0;
    std::string strText;
    while (reader.Next()) {
        if (reader.IsEmpty()) continue;
        // Any word with a slash as its second character closes the block, so "[/STOP]" and
        // "[/MOVE]" work alike and the tag name is not compared.
        if (reader.Token().size() >= 2 && reader.Token()[1] == '/') return;  // the block's closing tag
        if (nSlot >= 0 && nLine < TALK_LINE_COUNT) {
            // A line without a quote is stored as an empty text and still takes up a line of the
            // slot.
            if (!QuotedText(reader.Line(), &strText)) strText.clear();
            TalkSlot& slot = m_aSlot[nSlot];
            const size_t nLength = strText.size() < TALK_LINE_SIZE ? strText.size() : TALK_LINE_SIZE - 1;
            std::memcpy(slot.aszLine[nLine], strText.data(), nLength);
            slot.aszLine[nLine][nLength] = '\0';
            // Holds the index of the last stored line, not a count: three lines leave 2. Lines
            // past the thirtieth are read but not stored, so it never exceeds 29.
            slot.nLastIndex = nLine;
        }
        ++nLine;
    }
}

void CTalkScript::ReadDefineWord(Reader& reader) {
    std::string strKeyword;
    while (reader.Next()) {
        if (reader.Token() == DEFINEWORD_END) return;
        if (reader.Token() != WORD_TAG) continue;
        const bool bKeyword = TalkWord(reader.Line(), 1, &strKeyword);
        if (!bKeyword) LOG_ASSERT_MSG(SCAN_ERROR);
        while (reader.Next()) {
            if (reader.IsEmpty()) return;  // ends the whole section
            if (reader.Token() == WORD_END) break;
            // A block without a keyword is still read through to its closing tag, but its aliases
            // are skipped.
            if (!bKeyword) continue;
            // emplace keeps an existing entry, so an alias defined twice stays with its first
            // keyword.
            for (std::string& strAlias : QuotedPairs(reader.Line())) m_mapAlias.emplace(std::move(strAlias), strKeyword);
        }
    }
}

bool CTalkScript::ReadTalk(Reader& reader) {
    std::string strKeyword, strReply;
    while (reader.Next()) {
        if (reader.Token() == TALK_END) return true;
        if (reader.Token() != WORD_TAG) continue;
        // The index is taken before the replies are read and points at the list pushed below: the
        // first keyword gets 0. A repeated keyword keeps its first index.
        if (TalkWord(reader.Line(), 1, &strKeyword))
            m_mapWord.emplace(strKeyword, m_vecReplies.size());
        else
            LOG_ASSERT_MSG(SCAN_ERROR);
        std::vector<std::string> vecReplies;
        while (reader.Next()) {
            // Returning before the push leaves this keyword's index equal to the list count, which
            // GetReplies answers with an empty list.
            if (reader.IsEmpty()) return false;  // the keyword stays without replies
            if (reader.Token() == WORD_END) break;
            // A reply line without quotes gives just its first word.
            if (!QuotedText(reader.Line(), &strReply)) strReply = reader.Token();
            vecReplies.push_back(strReply);
        }
        m_vecReplies.push_back(std::move(vecReplies));
    }
    return true;
}

const TalkSlot& CTalkScript::GetSlot(int nSlot) const {
    static const TalkSlot s_empty{};
    return nSlot >= 0 && nSlot < TALK_SLOT_COUNT ? m_aSlot[nSlot] : s_empty;
}

// The result may be the argument itself, so the caller must keep strText alive as long as it uses
// the reference; a temporary string would leave it dangling.
const std::string& CTalkScript::GetKeyword(const std::string& strText) const {
    const auto it = m_mapAlias.find(strText);
    return it != m_mapAlias.end() ? it->second : strText;
}

const std::vector<std::string>* CTalkScript::GetReplies(const std::string& strKeyword) const {
    static const std::vector<std::string> s_none;
    const auto it = m_mapWord.find(strKeyword);
    if (it == m_mapWord.end()) return nullptr;
    // The bounds check covers a keyword whose reply block was cut short, so a known keyword never
    // gives null.
    return it->second < m_vecReplies.size() ? &m_vecReplies[it->second] : &s_none;
}
