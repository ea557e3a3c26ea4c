// "May/Talk.txt" into the spirit guide's talk tables, then every look-up the spirit makes.
#include <cstring>
#include <memory>
#include <string>

#include "creatures/TalkScript.h"
#include "fuzz/FuzzFolder.h"

// Each input is loaded as the talk file, and a trap reports a slot whose last index lies outside 0
// to TALK_LINE_COUNT - 1 or a line with no ending zero. The private folder must be entered before
// the first input, as each run writes its file there.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-talk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table outlives the run, so each Load meets what the previous input left.
    static const std::unique_ptr<CTalkScript> s_pTalk = std::make_unique<CTalkScript>();
    FuzzFolder::Write(data, size, TALK_FILE_NAME);
    s_pTalk->Load(TALK_FILE_NAME);
    // Also asks one index below and one above the slots; GetSlot must return a valid slot even
    // there.
    for (int slot = -1; slot <= TALK_SLOT_COUNT; ++slot) {
        const TalkSlot& talk = s_pTalk->GetSlot(slot);
        if (talk.nLastIndex < 0 || talk.nLastIndex >= TALK_LINE_COUNT) __builtin_trap();
        for (int line = 0; line <= talk.nLastIndex; ++line)
            if (!std::memchr(talk.aszLine[line], 0, TALK_LINE_SIZE)) __builtin_trap();
    }
    // Every word of the input asked as a chat text, as the spirit asks it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        // Adjacent separators give an empty word: "a", two spaces, "b" asks "a", "" and "b".
        const size_t end = text.find_first_of(" \t\r\n\"", start);
        const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (const std::vector<std::string>* replies = s_pTalk->GetReplies(s_pTalk->GetKeyword(word)))
            for (const std::string& reply : *replies) (void)reply.size();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    FuzzFolder::ForgetLog();
    return 0;
}
