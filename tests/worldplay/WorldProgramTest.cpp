// The real client program in the test server's town: from log-in through the character selection into
// the world, then walking by a click on the ground, others coming, walking and going, a chat command and
// screen captures. The player acts through a GUI script; the server sees the requests byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "Conversation.h"
#include "World.h"
#include "WorldChat.h"
#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::RequestBytes;
using support::WireDword;
using support::WireString;
using testserver::GAME;
using worldplay::kEnterTown;

constexpr uint16_t kChatRequest = 16;  // CS_CHAT: S text
// The chat requests of every channel and the whispers.
const std::set<uint16_t> kChatRequests = {16, 25, 138, 139, 140, 164, 217};

// Logs in and waits for the character list.
const std::string kLogIn = support::kLogInToSelection;

// What the character and the selection stage log for a look or part the catalogue or the data lacks:
// "없는 얼굴", "등록되지 않았다", "모델 로드 실패", "로드실패".
const char* const kIncompleteBody[] = {"\xbe\xf8\xb4\xc2 \xbe\xf3\xb1\xbc",
                                       "\xb5\xee\xb7\xcf\xb5\xc7\xc1\xf6 \xbe\xca\xbe\xd2\xb4\xd9",
                                       "\xb8\xf0\xb5\xa8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0",
                                       "\xb7\xce\xb5\xe5\xbd\xc7\xc6\xd0"};

// An open stretch of the town's south road: nothing but ground for forty cells around.
constexpr int kOpenX = 250, kOpenY = 184;

std::string CellBytes(int32_t x, int32_t y, uint8_t layer) {
    return WireDword(uint32_t(x)) + WireDword(uint32_t(y)) + std::string(1, char(layer));
}

class WorldProgramTest : public worldplay::WorldPlayTest {
protected:
    void BeforeStart() override { m_server.GetConversation().SetOwnSpeed(testserver::kWalkingSpeed); }
    void World(const std::function<void(testserver::WorldOptions&)>& change) { m_server.GetWorld().Change(change); }
    int CountSeen(uint16_t type) const {
        return int(std::count_if(m_seen.begin(), m_seen.end(), [&](const auto& r) { return r.type == type; }));
    }
    // The client closed through its whole shutdown.
    void ExpectLogAfterClosing() override {
        EXPECT_NE(m_client.Log().find("== Exit Game =="), std::string::npos) << m_client.Log();
    }
    // No message went to the dispatch table's default entry or found the World or a creature missing.
    void ExpectEveryMessageHandled() {
        const std::string log = m_client.Log();
        for (const char* text : {"0", "m_pWorld", "pCharacter", "dwId != m_dwPlayer", "g_pClient"})
            EXPECT_EQ(support::CountLogText(log, text), 0) << text << "\n" << log;
    }
};

// A character designed in the creation form is listed with the form's item ids and enters the town
// whole: neither the stage nor the game's character misses a look, a part or a model.
TEST_F(WorldProgramTest, ACreatedCharacterEntersTheGameWithEveryPart) {
    Run(kLogIn +
        "click BTN_CHARACTER3\n"
        "click BTN_CHARSEL_CREATE\n"
        "wait mode [NONE_MODE]\n"
        "key ESC\n"
        "wait mode [CHARCREATE_MODE]\n"
        "click BTN_CHARNEW_SEX_R\n"
        "click BTN_CHARNEW_FACE_R\n"
        "click EDT_CHARNEW_NAME\n"
        "type Dara\n"
        "click BTN_CHARNEW_OK\n"
        "wait text BTN_CHARACTER3 Dara\n"
        "click BTN_CHARACTER3\n"
        "wait text TXT_CHARSELINFO_NAME Dara\n"
        "click BTN_CHARSELECT\n"
        "wait mode [GAME_MODE]\n"
        "wait text TXT_MAPNAME Vorlane\n");
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    const testserver::Character dara = m_server.GetConversation().GetCharacter(2);
    EXPECT_EQ(dara.name, "Dara");
    EXPECT_EQ(dara.kind, 1);
    // Hair, face B, (unused), the bare upper and lower body, feet and hands.
    EXPECT_EQ(std::vector<uint16_t>(dara.looks, dara.looks + 7),
              (std::vector<uint16_t>{10011, 10002, 0, 10092, 10093, 10094, 10091}));
    // The own character is made before the map is reported loaded.
    const std::string log = m_client.Log();
    for (const char* text : kIncompleteBody) EXPECT_EQ(log.find(text), std::string::npos) << text << "\n" << log;
    ExpectRunsAndClosesCleanly();
}

TEST_F(WorldProgramTest, TheTownsEntryIsAnsweredWithExactlyOneMapLoaded) {
    Run(kEnterTown);
    testserver::Request loaded;
    ASSERT_TRUE(Next(CS_MAP_LOADED, &loaded)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(loaded.size, 4);
    EXPECT_TRUE(loaded.fields.empty());
    // The game's first keep-alive comes some eleven seconds later; nothing in between loads the map again.
    ASSERT_TRUE(Next(CS_KEEP_ALIVE)) << m_client.Log();
    EXPECT_EQ(CountSeen(CS_MAP_LOADED), 1);
    EXPECT_EQ(m_server.GetWorld().Counts().entries, 1);
    EXPECT_EQ(m_server.GetWorld().Counts().mapLoaded, 1);
    EXPECT_EQ(loaded.connection, 1) << "the game goes on over the selection's connection";
    EXPECT_TRUE(m_client.WaitTrace("text TXT_MAPNAME Vorlane")) << m_client.Trace();
    ExpectEveryMessageHandled();
    ExpectRunsAndClosesCleanly();
}

TEST_F(WorldProgramTest, AClickOnTheGroundWalksThereWithPositionReports) {
    World([](testserver::WorldOptions& o) {
        o.startX = kOpenX;
        o.startY = kOpenY;
    });
    // Up and to the right of the own character, on the open road ahead.
    Run(kEnterTown + "clickat 520 220\n");
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    std::vector<testserver::Request> reports;
    auto moved = [&](const testserver::Request& r) {
        reports.push_back(r);
        return reports.size() >= 3;
    };
    ASSERT_TRUE(Next(testserver::kMoveReport, nullptr, moved)) << reports.size() << "\n" << m_client.Log();
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const testserver::Request& r : reports) {
        ASSERT_EQ(r.size, 13);
        ASSERT_EQ(r.fields.size(), 9u);
        testserver::FieldReader read(r.fields);
        const auto x = int32_t(read.Dword()), y = int32_t(read.Dword());
        EXPECT_EQ(RequestBytes(r), CellBytes(x, y, 0)) << "on the ground layer";
        cells.emplace_back(x, y);
    }
    // The first report names the start cell, or a cell just begun on when the walk started before the
    // first report was due (three cells a second, reports at most every 400 ms).
    EXPECT_LE(std::max(std::abs(cells[0].first - kOpenX), std::abs(cells[0].second - kOpenY)), 3);
    // Every report a new cell, each further along the one straight way from the start.
    const double wx = cells.back().first - kOpenX, wy = cells.back().second - kOpenY;
    double along = (cells[0].first - kOpenX) * wx + (cells[0].second - kOpenY) * wy;
    EXPECT_GE(along, 0.0);
    for (size_t i = 1; i < cells.size(); ++i) {
        EXPECT_NE(cells[i], cells[i - 1]) << i;
        const double a = (cells[i].first - kOpenX) * wx + (cells[i].second - kOpenY) * wy;
        EXPECT_GT(a, along) << i;
        along = a;
        EXPECT_LE(std::max(std::abs(cells[i].first - kOpenX), std::abs(cells[i].second - kOpenY)), 40) << i;
    }
    // The server took each report as the client sent it.
    const std::vector<testserver::PositionReport> kept = m_server.GetWorld().Reports();
    ASSERT_GE(kept.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(kept[i], (testserver::PositionReport{cells[i].first, cells[i].second, 0}));
    EXPECT_EQ(m_server.GetWorld().Counts().badReports, 0);
    ExpectRunsAndClosesCleanly();
}

// The server puts the own character into the zone it is in once more, on another cell (a move within
// the town): the zone stays, the character is made afresh in what it wears, and it walks on with its
// position reports.
TEST_F(WorldProgramTest, AnEntryIntoTheSameTownAgainMakesTheOwnCharacterWholeAndItWalksOn) {
    const std::string walkOn = "walk on";
    // The click waits for the server's whisper, which follows the second entry.
    Run(kEnterTown + "wait line CHAT_LINES Tobin: " + walkOn + "\nclickat 520 220\n");
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    // What it wears came with the map: the jacket on the upper body.
    ASSERT_TRUE(m_client.WaitTrace("inventory add 102 2001 3 0 0 0", 60s)) << m_client.Trace();

    m_server.Queue(GAME, SC_ENTER_WORLD, testserver::EnterWorldFields(m_server.GetWorld().Options(), kOpenX, kOpenY));
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(m_client.WaitTrace("text TXT_POSITION " + std::to_string(kOpenX) + " " + std::to_string(kOpenY)))
        << m_client.Trace();
    m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("Tobin", walkOn));

    std::vector<std::pair<int32_t, int32_t>> cells;
    auto moved = [&](const testserver::Request& r) {
        testserver::FieldReader read(r.fields);
        const auto x = int32_t(read.Dword()), y = int32_t(read.Dword());
        // Reports of the first cell that were still due are not the walk.
        if (std::max(std::abs(x - kOpenX), std::abs(y - kOpenY)) > 40) return false;
        cells.emplace_back(x, y);
        return cells.size() >= 3;
    };
    ASSERT_TRUE(Next(testserver::kMoveReport, nullptr, moved)) << cells.size() << "\n" << m_client.Trace() << m_client.Log();
    for (size_t i = 1; i < cells.size(); ++i) EXPECT_NE(cells[i], cells[i - 1]) << i;
    // Neither entry missed a part or a model of the own character.
    const std::string log = m_client.Log();
    for (const char* text : kIncompleteBody) EXPECT_EQ(support::CountLogText(log, text), 0) << text << "\n" << log;
    ExpectRunsAndClosesCleanly();
}

TEST_F(WorldProgramTest, AnotherCharacterAppearsWalksAndLeavesWhileTheClientGoesOn) {
    World([](testserver::WorldOptions& o) {
        o.startX = kOpenX;
        o.startY = kOpenY;
        o.walkers = 2;
        o.stepMs = 300;
        o.roam = 6;
        o.comeAndGo = 4;
        o.seed = 5;
    });
    Run(kEnterTown);
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    // Both arrive, walk, one leaves and comes back, and the other leaves in turn.
    auto cycled = [&] {
        const testserver::WorldCounts c = m_server.GetWorld().Counts();
        return c.disappears >= 2 && c.appears >= 3 && c.moves >= 6;
    };
    support::WaitFor([&] { return cycled() || Ended(); }, 90s);
    ASSERT_FALSE(Ended()) << "the client ended\n" << m_client.Log() << m_client.Output();
    ASSERT_TRUE(cycled())
        << "appears " << m_server.GetWorld().Counts().appears << ", moves " << m_server.GetWorld().Counts().moves
        << ", game connection " << m_server.HasConnection(GAME) << "\n"
        << m_client.Log() << m_client.Output();
    // A keep-alive after all that: the client's frames went on through those messages.
    m_seen.clear();
    ASSERT_TRUE(Next(CS_KEEP_ALIVE, nullptr, nullptr, 60s)) << m_client.Log();
    ExpectEveryMessageHandled();
    ExpectRunsAndClosesCleanly();
}

// What the monster handlers and the monster itself log when the World lacks a monster, the table lacks
// its type or the model cannot be had: "pMonster", "Not Found The Mob", "파일열기실패", "파일오류",
// "몹 정보가 없다", "모델 읽기 실패".
const char* const kMonsterFailures[] = {"pMonster",
                                        "Not Found The Mob",
                                        "\xc6\xc4\xc0\xcf\xbf\xad\xb1\xe2\xbd\xc7\xc6\xd0",
                                        "\xc6\xc4\xc0\xcf\xbf\xc0\xb7\xf9",
                                        "\xb8\xf7 \xc1\xa4\xba\xb8\xb0\xa1 \xbe\xf8\xb4\xd9",
                                        "\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0"};

TEST_F(WorldProgramTest, WolvesAppearWanderChaseAndOneGoesWhileTheClientGoesOn) {
    World([](testserver::WorldOptions& o) {
        o.startX = kOpenX;
        o.startY = kOpenY;
        o.monsters = 2;
        o.monsterType = testserver::kWolf;
        // On the open road, near enough that both notice the character at the first step.
        o.monsterX = kOpenX;
        o.monsterY = kOpenY - 6;
        o.monsterRadius = 2;
        o.monsterSight = 8;
        o.stepMs = 300;
    });
    Run(kEnterTown);
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    auto shown = [&] {
        const testserver::WorldCounts c = m_server.GetWorld().Counts();
        return c.monsterAppears >= 2 && c.monsterBattles >= 2 && c.monsterMoves >= 4;
    };
    support::WaitFor([&] { return shown() || Ended(); }, 90s);
    ASSERT_FALSE(Ended()) << "the client ended\n" << m_client.Log() << m_client.Output();
    ASSERT_TRUE(shown()) << "appears " << m_server.GetWorld().Counts().monsterAppears << ", moves "
                         << m_server.GetWorld().Counts().monsterMoves << "\n" << m_client.Log();
    ASSERT_TRUE(m_server.GetWorld().KillMonster(testserver::kFirstMonsterId));
    support::WaitFor([&] { return m_server.GetWorld().Counts().monsterDisappears >= 1 || Ended(); }, 90s);
    EXPECT_EQ(m_server.GetWorld().Counts().monsterDisappears, 1);
    EXPECT_EQ(m_server.GetWorld().Monsters().size(), 1u);
    // A keep-alive after all that: the client's frames went on through those messages.
    m_seen.clear();
    ASSERT_TRUE(Next(CS_KEEP_ALIVE, nullptr, nullptr, 60s)) << m_client.Log();
    const std::string log = m_client.Log();
    for (const char* text : kMonsterFailures) EXPECT_EQ(log.find(text), std::string::npos) << text << "\n" << log;
    for (const char* source : {"GameClient\\Src\\creatures\\Monster", "GameClient\\Src\\creatures\\MonsterAction",
                               "GameClient\\Src\\game\\GameProcessPacket"})
        EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
    ExpectEveryMessageHandled();
    ExpectRunsAndClosesCleanly();
}

TEST_F(WorldProgramTest, AChatCommandIsTakenLocallyAndSendsNothing) {
    World([](testserver::WorldOptions& o) {
        o.startX = kOpenX;
        o.startY = kOpenY;
    });
    // One GUI event a frame, in order: once the walk after the command is reported, the command's line
    // has been handled.
    Run(kEnterTown +
        "click EDT_CHAT_INPUT\n"
        "wait focus EDT_CHAT_INPUT\n"
        "type @SHOWFPS ON\n"
        "key ENTER\n"
        "clickat 520 220\n");
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    int moves = 0;
    ASSERT_TRUE(Next(testserver::kMoveReport, nullptr, [&](const testserver::Request&) { return ++moves >= 2; }))
        << m_client.Log();
    for (const testserver::Request& r : m_seen) {
        EXPECT_EQ(kChatRequests.count(r.type), 0u) << r.type;
        EXPECT_EQ(RequestBytes(r).find("SHOWFPS"), std::string::npos) << r.type;
    }
    ExpectRunsAndClosesCleanly();
}

// "Capture/Vorlane%07d.bmp" of a number.
std::string CaptureName(int number) {
    char name[64];
    std::snprintf(name, sizeof name, "Vorlane%07d.bmp", number);
    return name;
}

// Today's first capture number less one: month x 100000 + day x 1000.
int CaptureBase() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_mon + 1) * 100000 + local.tm_mday * 1000;
}

// The folder's BMP files that are whole (their size as their header gives it), by name. A capture
// being written is under a temporary name until it is whole, so only ".bmp" names count.
std::map<std::string, std::string> WholeBitmaps(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) {
        if (e.path().extension() != ".bmp") continue;
        const std::string bytes = support::ReadFile(e.path().string());
        if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) continue;
        const uint32_t size = uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8 | uint8_t(bytes[4]) << 16 | uint32_t(uint8_t(bytes[5])) << 24;
        if (size == bytes.size()) out[e.path().filename().string()] = bytes;
    }
    return out;
}

TEST_F(WorldProgramTest, CapturesWriteNewNumberedBitmapsAndNeverOverwrite) {
    // Files of today's first and third numbers are there already.
    const int base = CaptureBase();
    const std::string folder = m_client.Root() + "/Capture";
    const std::string kept = "an earlier capture";
    for (int n : {base + 1, base + 3}) ASSERT_TRUE(support::WriteFile(folder + "/" + CaptureName(n), kept));
    // Two presses, a moment apart: a key held over two frames is one press.
    Run(kEnterTown + "key SCAN41\nsleep 300\nkey SCAN41\n");
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    std::map<std::string, std::string> shots;
    ASSERT_TRUE(support::WaitFor(
        [&] {
            shots = WholeBitmaps(folder);
            return shots.size() >= 2 || Ended();
        },
        90s));
    ASSERT_FALSE(Ended()) << "the client ended\n" << m_client.Log() << m_client.Output();
    for (int n : {base + 1, base + 3}) EXPECT_EQ(support::ReadFile(folder + "/" + CaptureName(n)), kept) << n;
    if (CaptureBase() == base) {
        // The first capture steps past the taken number, the second past the next taken one.
        std::set<std::string> names;
        for (const auto& shot : shots) names.insert(shot.first);
        EXPECT_EQ(names, (std::set<std::string>{CaptureName(base + 2), CaptureName(base + 4)}));
    }
    for (const auto& [name, bytes] : shots)
        EXPECT_TRUE(m_client.WaitTrace("chat 0 Capture the screen Capture/" + name)) << m_client.Trace();
    ExpectRunsAndClosesCleanly();
}

}  // namespace
