// Damaged files in a copy of the installation, met by the real client on its way into the town: each
// refusal reaches errlog.txt with the file's name and the reason, once, beside the client's own line
// ("맵 로드 실패", "모델 읽기 실패", "맵 정보파일읽기 실패"), and the client goes on: a clip, a
// monster's model, the zone's music, the zone itself and its map settings. Without the intro's or the
// login's picture no scene can start: the error box, and the program ends by itself.
#include <gtest/gtest.h>

#include <string>

#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"
#include "support/Folders.h"

namespace {

using namespace std::chrono_literals;
using worldplay::kEnterTown;

// "맵 로드 실패", "모델 읽기 실패"
const char kMapLoadFailed[] = "\xb8\xca \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
const char kModelLoadFailed[] = "\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0";
// "맵 정보파일읽기 실패"
const char kSettingsFailed[] = "\xb8\xca \xc1\xa4\xba\xb8\xc6\xc4\xc0\xcf\xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0";

// The staged file's first half: what a patch broken off on the way leaves.
std::string FirstHalf(const std::string& name) {
    const std::string bytes = support::ReadFile(support::StageFolder() + "/" + name);
    EXPECT_GT(bytes.size(), 64u) << name;
    return bytes.substr(0, bytes.size() / 2);
}

// The log lines (texts after their prefixes) that begin with the start.
std::vector<std::string> LinesStarting(const std::string& log, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& text : support::LogTexts(log))
        if (text.rfind(start, 0) == 0) found.push_back(text);
    return found;
}

class DamagedFilesProgramTest : public worldplay::WorldPlayTest {
protected:
    // Three wolves beside the start, so that their model is asked for.
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.startX = 250;
        o.startY = 184;
        o.monsters = 3;
        o.monsterX = 253;
        o.monsterY = 184;
        o.monsterRadius = 2;
    }
    // Until the log holds a line that begins with the start; that line once, with a reason after it.
    void ExpectRefusal(const std::string& start) {
        support::WaitFor([&] { return !LinesStarting(m_client.Log(), start).empty(); }, 60s);
        const std::vector<std::string> lines = LinesStarting(m_client.Log(), start);
        ASSERT_EQ(lines.size(), 1u) << start << "\n" << m_client.Log();
        EXPECT_GT(lines[0].size(), start.size() + 2) << lines[0];
    }
    // The client's own line follows the refusal's a moment later, so it is waited for too.
    void ExpectClientLine(const char* text) {
        const std::string quoted = std::string("!\"") + text + "\"";
        EXPECT_TRUE(support::WaitFor([&] { return support::CountLogText(m_client.Log(), quoted) >= 1; }, 60s))
            << m_client.Log();
    }
};

TEST_F(DamagedFilesProgramTest, ADamagedClipModelAndSoundAreNamedWithTheirReasons) {
    ASSERT_TRUE(m_client.ReplaceFile("Body/Animation/stand.ani", FirstHalf("Body/Animation/stand.ani")));
    ASSERT_TRUE(m_client.ReplaceFile("Monster/wolf.mod", "a wolf no more"));
    ASSERT_TRUE(m_client.ReplaceFile("Music/Map0001.wav", FirstHalf("Music/Map0001.wav").substr(0, 40)));
    Run(kEnterTown);
    ASSERT_TRUE(m_client.WaitTrace("text TXT_MAPNAME Vorlane", 120s)) << m_client.Log();
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.monsterAppears >= 3; })) << m_client.Log();

    ExpectRefusal("AnimationMgr: cannot load Body/Animation/stand.ani: ");
    ExpectRefusal("Model: cannot load Monster/wolf.mod: ");
    ExpectRefusal("Platform: cannot load sound Music/Map0001.wav: ");
    ExpectClientLine(kModelLoadFailed);
    ExpectRunsAndClosesCleanly();
}

TEST_F(DamagedFilesProgramTest, ADamagedZoneIsNamedWithItsLineAndReason) {
    ASSERT_TRUE(m_client.ReplaceFile("Map/land0001.map", FirstHalf("Map/land0001.map")));
    Run(kEnterTown);
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.entries >= 1; })) << m_client.Log();
    ExpectRefusal("World: Map/land0001.map: ");
    // The client's own lines stay as they are (the zone's load and the world message each write one).
    ExpectClientLine(kMapLoadFailed);
    ExpectRunsAndClosesCleanly();
}

// Bytes of the same length as the file: all zeros, or a fixed pseudo-random run.
std::string Zeroed(const std::string& name) {
    return std::string(support::ReadFile(support::StageFolder() + "/" + name).size(), '\0');
}
std::string Random(const std::string& name) {
    std::string bytes = Zeroed(name);
    uint32_t seed = 20261220;
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class DamagedSettingsProgramTest : public DamagedFilesProgramTest {
protected:
    // The town's settings replaced: refused with the first byte that is no text, the client's own line,
    // the zone loaded all the same without its map name, and the client runs on.
    void ExpectSettingsRefused(const std::string& bytes) {
        ASSERT_TRUE(m_client.ReplaceFile("Map/land0001.ini", bytes));
        Run(kEnterTown);
        ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.mapLoaded >= 1; })) << m_client.Log();
        ExpectRefusal("Map/land0001.ini: not a text file: byte 0x");
        ExpectClientLine(kSettingsFailed);
        EXPECT_EQ(m_client.Trace().find("text TXT_MAPNAME"), std::string::npos) << m_client.Trace();
        ExpectRunsAndClosesCleanly();
    }
};

TEST_F(DamagedSettingsProgramTest, AZeroedMapSettingsFileIsRefusedWithItsReason) {
    ExpectSettingsRefused(Zeroed("Map/land0001.ini"));
}

TEST_F(DamagedSettingsProgramTest, ARandomMapSettingsFileIsRefusedWithItsReason) {
    ExpectSettingsRefused(Random("Map/land0001.ini"));
}

TEST_F(DamagedFilesProgramTest, WithoutTheIntroOrLoginPictureTheBoxIsShownAndTheProgramEnds) {
    const struct {
        const char* picture;
        const char* box;
    } cases[] = {
        {"Interface/loading-d1-0800.bmp", "Can not prepare the loading screen."},
        {"Interface/loginback0800.bmp", "Can not prepare the login screen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        support::ClientRun client;
        ASSERT_TRUE(client.ReplaceFile(c.picture, FirstHalf(c.picture)));
        ASSERT_TRUE(client.Start(m_address, support::kTypeLogin));
        ASSERT_TRUE(client.WaitExit(120s)) << client.Log();
        EXPECT_GE(client.ExitCode(), 0);
        const std::string box = std::string("[Error message] ") + c.box;
        EXPECT_NE(client.Output().find(box), std::string::npos) << client.Output();
        const std::string log = client.Log();
        EXPECT_EQ(LinesStarting(log, std::string("Platform: cannot load picture ") + c.picture + ": ").size(), 1u)
            << log;
        EXPECT_NE(log.find("== Exit Game =="), std::string::npos) << log;
        // No login dialog was ever shown, and no server was asked.
        EXPECT_EQ(client.Trace().find("mode [LOGIN_MODE]"), std::string::npos) << client.Trace();
        EXPECT_EQ(m_server.AcceptedConnections(testserver::LOGIN), 0);
    }
}

}  // namespace
