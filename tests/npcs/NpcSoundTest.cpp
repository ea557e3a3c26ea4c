// The NPC sound script: its three keywords, what it skips, and hostile files (over-long tokens and lines,
// missing values, numbers that are not numbers) that are cut, logged and never overrun.
#include <gtest/gtest.h>

#include <string>

#include "creatures/NpcSound.h"
#include "support/ErrLog.h"
#include "support/Folders.h"

namespace npcs_test {
namespace {

// "sscanf 오류"
constexpr char SCAN_ERROR[] = "!\"sscanf \xbf\xc0\xb7\xf9\"";
constexpr char TOKEN_CUT[] = "!\"sound script token cut to 127 bytes\"";

TEST(NpcSoundScript, ReadsItsKeywordsAndSurvivesHostileFiles) {
    const std::string longWord(200, 'w');
    const std::string cutWord(127, 'w');
    struct Case {
        const char* what;
        std::string text;
        std::string wave;
        DWORD period;
        int distance;
        int scanErrors;
        int cuts;
    };
    const Case cases[] = {
        {"normal", "[WAVE] bird.wav\n[LIMIT] 5000\n[DISTANCE] 30\n", "bird.wav", 5000, 30, 0, 0},
        {"blank and unknown lines skipped", "\n   \n# note\n[wave] no.wav\n[WAVE]\tsea.wav  extra\r\n", "sea.wav", 0, 0,
         0, 0},
        {"a later keyword overrides", "[WAVE] a.wav\n[WAVE] b.wav\n[LIMIT] 10\n[LIMIT] 20\n", "b.wav", 20, 0, 0, 0},
        {"no number is 0, a negative period wraps", "[DISTANCE] far\n[LIMIT] -1\n", "", 0xffffffffu, 0, 0, 0},
        {"huge numbers stop at the int's end", "[DISTANCE] 99999999999999\n", "", 0, 2147483647, 0, 0},
        // A keyword alone takes the value of the last line that had one.
        {"missing value", "[WAVE] bell.wav\n[LIMIT]\n", "bell.wav", 0, 0, 1, 0},
        {"missing value at the start", "[WAVE]\n", "", 0, 0, 1, 0},
        {"over-long value cut", "[WAVE] " + longWord + "\n", cutWord, 0, 0, 0, 1},
        {"over-long first token cut and skipped", longWord + " x\n[LIMIT] 7\n", "", 7, 0, 0, 1},
        // A line past 255 bytes is read in pieces; the second piece starts a line of its own.
        {"over-long line in pieces", "[WAVE] a.wav " + std::string(300, ' ') + "[LIMIT] 9\n", "a.wav", 9, 0, 0, 0},
        {"no line break at the end", "[DISTANCE] 12", "", 0, 12, 0, 0},
        {"binary bytes", std::string("\x00\x01[WAVE]\xff\xfe\n", 11), "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        support::WorkFolder folder("vd-npcsound");
        ASSERT_TRUE(folder.Write("NPC/cn_0001.snd", c.text));
        NpcSoundScript script;
        EXPECT_EQ(ReadNpcSoundScript("NPC/cn_0001.snd", &script), 1) << c.what;
        EXPECT_EQ(std::string(script.szWave), c.wave) << c.what;
        EXPECT_EQ(script.dwPeriod, c.period) << c.what;
        EXPECT_EQ(script.nDistance, c.distance) << c.what;
        EXPECT_EQ(support::CountLogText(folder.ErrLog(), SCAN_ERROR), c.scanErrors) << c.what;
        EXPECT_EQ(support::CountLogText(folder.ErrLog(), TOKEN_CUT), c.cuts) << c.what;
    }
}

TEST(NpcSoundScript, AMissingFileLeavesNoSound) {
    support::WorkFolder folder("vd-npcsound");
    NpcSoundScript script;
    std::snprintf(script.szWave, sizeof script.szWave, "old.wav");
    EXPECT_EQ(ReadNpcSoundScript("NPC/cn_0002.snd", &script), 0);
    EXPECT_STREQ(script.szWave, "");
    EXPECT_EQ(ReadNpcSoundScript(nullptr, &script), 0);
    EXPECT_EQ(ReadNpcSoundScript("NPC/cn_0002.snd", nullptr), 0);
    EXPECT_EQ(folder.ErrLog(), "");
}

}  // namespace
}  // namespace npcs_test
