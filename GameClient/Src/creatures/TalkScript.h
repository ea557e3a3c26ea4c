// The spirit guide's talk script "May/Talk.txt": the lines it speaks by talk state (fixed slots), the
// aliases of its keywords ([DEFINEWORD]) and its replies to each keyword ([TALK]). Read once; looking a
// line or a reply up is a table lookup.
#pragma once
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

constexpr char TALK_FILE_NAME[] = "May/Talk.txt";
constexpr int TALK_SLOT_COUNT = 120;
constexpr int TALK_LINE_COUNT = 30;   // kept per slot
constexpr int TALK_LINE_SIZE = 256;   // a line of the file, and a stored text, NUL included
constexpr size_t TALK_WORD_SIZE = 80;  // a word of the script, NUL included; longer ones are cut
constexpr int TALK_LEVEL_COUNT = 20;   // [LEVEL] numbers whose [STOP] lines are kept (slot 6 x n)

// Talk states: the index of each state tag, and the slot its lines go to.
constexpr int TALK_STOP = 0;
constexpr int TALK_MOVE = 1;
constexpr int TALK_FOLLOW = 2;
constexpr int TALK_DEAD = 4;
constexpr int TALK_START = 5;
constexpr int TALK_LEVELUP = 6;
constexpr int TALK_ATTACK = 7;
constexpr int TALK_PARTY_CREATE = 9;
constexpr int TALK_PARTY_FAIL = 10;
constexpr int TALK_PARTY_JOIN = 11;
constexpr int TALK_PARTY_DESTROY = 12;

struct TalkSlot {
    int nLastIndex;  // 0 both when empty and with one line
    char aszLine[TALK_LINE_COUNT][TALK_LINE_SIZE];
};

class CTalkScript {
public:
    CTalkScript();
    CTalkScript(const CTalkScript&) = delete;
    CTalkScript& operator=(const CTalkScript&) = delete;

    // Reads the script into empty tables; false when the file cannot be opened (nothing is read).
    bool Load(const char* szPath);
    void Clear();

    // The slot, or an empty one for a number outside the table.
    const TalkSlot& GetSlot(int nSlot) const;
    // The keyword an alias stands for, else the text itself.
    const std::string& GetKeyword(const std::string& strText) const;
    // The replies of a keyword, null when it is no keyword; a keyword whose block was never finished
    // has an empty list.
    const std::vector<std::string>* GetReplies(const std::string& strKeyword) const;

private:
    class Reader;
    void ReadLevel(Reader& reader, const char* szLine);
    void ReadStateBlock(Reader& reader, int nSlot);
    void ReadDefineWord(Reader& reader);
    // false when an empty line inside a reply block ends the whole script.
    bool ReadTalk(Reader& reader);

    TalkSlot m_aSlot[TALK_SLOT_COUNT];
    std::map<std::string, std::string> m_mapAlias;  // alias -> keyword
    std::map<std::string, size_t> m_mapWord;        // keyword -> index into m_vecReplies
    std::vector<std::vector<std::string>> m_vecReplies;
};
