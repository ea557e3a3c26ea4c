// The real client program fights a wolf of the test server's town: a click selects the wolf, the skill the
// server listed is cast at it from the skill window (the request byte for byte), the server's hits bring
// its hit points down until it dies and is taken away, the wolf strikes back and the own hit points reach
// the status bar, and the kill's experience shows in the chat. A wolf that goes while the attack waits for
// the server's answer lets the target go: the bar empties without a click, and the walk after it is
// reported cell by cell. One click fights a wolf to its death, bare-handed and with the sword worn, and
// the character walks on after it; struck to death, the own character lies down, comes back from its
// ghost and walks on; the skill dragged onto a quick slot is cast from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "Common/Math3D.h"
#include "Conversation.h"
#include "World.h"
#include "WorldItems.h"
#include "WorldChat.h"
#include "WorldParty.h"
#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;
using worldplay::kEnterTown;

// The open south road, and the wolf's area east of it: on screen right of the windows that the world's
// first messages open in the middle.
constexpr int kStartX = 250, kStartY = 184;
constexpr int kWolfX = 256, kWolfY = 185;

// A session that forgets what it is sent: the world's own choices are all that is wanted of it.
class SilentSession : public testserver::Session {
public:
    testserver::ServerKind Kind() const override { return GAME; }
    int Connection() const override { return 1; }
    void Send(uint16_t, const testserver::Fields&) override {}
    void SendRaw(const std::vector<uint8_t>&) override {}
    void Close() override {}
};

// The cell that a position report names.
testserver::PositionReport ReportOf(const testserver::Request& r) {
    testserver::FieldReader read(r.fields);
    testserver::PositionReport cell;
    cell.x = int32_t(read.Dword());
    cell.y = int32_t(read.Dword());
    cell.layer = read.Byte();
    return cell;
}

using worldplay::OnScreen;
using worldplay::ScreenPoint;

class CombatProgramTest : public worldplay::WorldPlayTest {
protected:
    // One wolf that stands still until it is attacked, in reach from where the own character stands.
    void ChangeWorld(testserver::WorldOptions& o) override {
        worldplay::StartBesideAStillWolf(o, kStartX, kStartY, kWolfX, kWolfY);
        o.stepMs = 300;
    }
    void BeforeStart() override {
        m_server.GetWorld().Fight().Change([](testserver::FightOptions& o) {
            o.attackRange = 8;
            o.reach = 8;
            o.hitDamage = 40;
            o.strikeSteps = 1;
            o.corpseSteps = 3;
            o.respawnSteps = 5;
        });
    }
    // On foot, so that it may attack, and without the storage window.
    void AfterStart() override {
        testserver::WorldParty& parties = m_server.GetWorld().Party();
        testserver::PartyOptions party = parties.Options();
        party.entryMount = 0;
        party.sendStorage = false;
        parties.SetOptions(party);
    }
    // The wolf's cell as the server will place it: a twin world with the same options makes the same
    // seeded choice.
    testserver::Monster Wolf() {
        testserver::World twin;
        twin.SetOptions(m_server.GetWorld().Options());
        twin.Fight().SetOptions(m_server.GetWorld().Fight().Options());
        SilentSession session;
        twin.OnEnterGame(session);
        const std::vector<testserver::Monster> wolves = twin.Monsters();
        EXPECT_EQ(wolves.size(), 1u);
        return wolves.empty() ? testserver::Monster{} : wolves[0];
    }
    // Starts the client into the town, clicking the wolf with the second button: as with the first
    // button, the picking finds the wolf within four frames, so clicks in eight; then the script's rest.
    // Tells where it clicks.
    bool StartStrikingTheWolf(const testserver::Monster& wolf, ScreenPoint* at, const std::string& then = "") {
        *at = OnScreen(Vector3(kStartX + 0.5f, kStartY + 0.5f, 0.0f), Vector3(float(wolf.x), float(wolf.y), 0.5f));
        std::string script = kEnterTown + "sleep 1000\n";
        for (int i = 0; i < 8; ++i) script += "rightclickat " + std::to_string(at->x) + " " + std::to_string(at->y) + "\n";
        return m_client.Start(m_address, script + then);
    }
    // Whether the target bar went out of view after it last came into view, waiting for it up to then.
    bool TargetBarEmptied(std::chrono::milliseconds wait) {
        const auto emptied = [this] {
            const std::string trace = m_client.Trace();
            const size_t shown = trace.rfind("show DLG_TARGET");
            return shown != std::string::npos && trace.find("hide DLG_TARGET", shown) != std::string::npos;
        };
        support::WaitFor([&] { return emptied() || Ended(); }, wait);
        return emptied();
    }
};

}  // namespace

TEST_F(CombatProgramTest, AWolfClickedWithTheSecondButtonIsChasedAndAttacked) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    ScreenPoint at{};
    ASSERT_TRUE(StartStrikingTheWolf(wolf, &at));

    testserver::Request attack;
    ASSERT_TRUE(Next(CS_ATTACK_MONSTER, &attack)) << at.x << "," << at.y << "\n" << m_client.Trace() << m_client.Log();
    EXPECT_EQ(attack.size, 8);
    EXPECT_EQ(support::RequestBytes(attack), support::WireDword(wolf.id));
    // The server's answer: the wolf is hit.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.hits >= 1; })) << m_client.Log();
    ExpectRunsAndClosesCleanly();
}

// A wolf that the first blow kills.
class OneBlowCombatTest : public CombatProgramTest {
protected:
    void BeforeStart() override {
        CombatProgramTest::BeforeStart();
        m_server.GetWorld().Fight().Change([](testserver::FightOptions& o) { o.hitDamage = 1000; });
    }
};

TEST_F(OneBlowCombatTest, AWolfThatGoesWhileItIsStruckEmptiesTheTargetBarWithoutAClick) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    // The second button on the wolf; the blow kills it and it is taken away while the attack is under
    // way. With no click after that, the target bar empties.
    ScreenPoint at{};
    ASSERT_TRUE(StartStrikingTheWolf(wolf, &at));

    ASSERT_TRUE(Next(CS_ATTACK_MONSTER)) << m_client.Trace() << m_client.Log();
    ASSERT_TRUE(m_client.WaitTrace("show DLG_TARGET", 30s)) << m_client.Trace();
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.monsterDisappears >= 1; }))
        << "hits " << m_server.GetWorld().Counts().hits << "\n" << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(TargetBarEmptied(30s)) << m_client.Trace();
    ExpectRunsAndClosesCleanly();
}

// A wolf whose attack the server leaves unanswered: no blow of its own marks it, so nothing but the
// game scene itself can let the target bar go when the wolf does.
class UnansweredAttackTest : public CombatProgramTest {
protected:
    void BeforeStart() override {
        CombatProgramTest::BeforeStart();
        m_server.GetWorld().Fight().Change([](testserver::FightOptions& o) { o.reach = 0; });
        // A walk at the world's players' pace, three cells a second.
        m_server.GetConversation().SetOwnSpeed(testserver::kWalkingSpeed);
    }
};

TEST_F(UnansweredAttackTest, AWolfTakenAwayWhileItIsAttackedEmptiesTheTargetBarAndTheWalkAfterIsReported) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    // North-east of the start along the open road, away from the windows in the middle; the centre of
    // its cell, so that the click lands in it.
    constexpr int kGoX = kStartX + 4, kGoY = kStartY + 8;
    const ScreenPoint ground = OnScreen(Vector3(kStartX + 0.5f, kStartY + 0.5f, 0.0f), Vector3(kGoX + 0.5f, kGoY + 0.5f, 0.0f));
    // The second button on the wolf; then nothing until the server's whisper tells the script that the
    // test has seen what came of the wolf's going, and only then the click on the ground.
    const std::string walkOn = "walk on";
    ScreenPoint at{};
    ASSERT_TRUE(StartStrikingTheWolf(wolf, &at,
                                     "wait line CHAT_LINES Tobin: " + walkOn + "\nclickat " + std::to_string(ground.x) +
                                         " " + std::to_string(ground.y) + "\n"));

    // The attack request is out and the bar shows the wolf; the server takes the wolf away before it
    // answers.
    ASSERT_TRUE(Next(CS_ATTACK_MONSTER)) << at.x << "," << at.y << "\n" << m_client.Trace() << m_client.Log();
    ASSERT_TRUE(m_client.WaitTrace("show DLG_TARGET", 60s)) << m_client.Trace();
    ASSERT_TRUE(m_server.GetWorld().KillMonster(wolf.id));
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.monsterDisappears >= 1; })) << m_client.Log();
    EXPECT_EQ(m_server.GetWorld().Counts().hits, 0);

    // Without a click the bar empties.
    EXPECT_TRUE(TargetBarEmptied(60s)) << m_client.Trace();

    // The click on the ground: the character walks to the clicked cell, and every new cell on the way
    // reaches the server.
    m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("Tobin", walkOn));
    const testserver::PositionReport start{kStartX, kStartY, 0};
    const auto left = [&](const testserver::PositionReport& c) { return std::max(std::abs(c.x - kGoX), std::abs(c.y - kGoY)); };
    std::vector<testserver::PositionReport> walk;
    auto arrived = [&](const testserver::Request& r) {
        const testserver::PositionReport cell = ReportOf(r);
        if (cell == start && walk.empty()) return false;
        walk.push_back(cell);
        return left(cell) == 0;
    };
    EXPECT_TRUE(Next(testserver::kMoveReport, nullptr, arrived))
        << ground.x << "," << ground.y << ": " << walk.size() << " reports\n" << m_client.Trace() << m_client.Log();
    EXPECT_GE(walk.size(), 3u);
    for (size_t i = 1; i < walk.size(); ++i) {
        EXPECT_NE(walk[i], walk[i - 1]) << i;
        EXPECT_LE(left(walk[i]), left(walk[i - 1])) << i;
    }
    // The server took each report as the client sent it.
    const std::vector<testserver::PositionReport> kept = m_server.GetWorld().Reports();
    ASSERT_GE(kept.size(), walk.size());
    EXPECT_NE(std::search(kept.begin(), kept.end(), walk.begin(), walk.end()), kept.end());
    EXPECT_EQ(m_server.GetWorld().Counts().badReports, 0);
    ExpectRunsAndClosesCleanly();
}

TEST_F(CombatProgramTest, AWolfClickedAndStruckWithASkillDiesAndGoesWhileItsStrikesReachTheStatusBar) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    // The middle of the wolf's body, half a unit above the ground: an appearing monster stands on its
    // whole-unit position until its first move, the own character in the middle of its cell.
    const ScreenPoint at = OnScreen(Vector3(kStartX + 0.5f, kStartY + 0.5f, 0.0f),
                                    Vector3(float(wolf.x), float(wolf.y), 0.5f));
    // A click selects the wolf (the second button would attack it): the picking asks for monsters every
    // fourth frame and a click takes what it found, so clicks in eight frames running, of which the first
    // may still walk a step towards it. Then the skill the server listed, cast from the skill window at
    // the selected wolf, three times.
    std::string script = kEnterTown + "sleep 1000\n";
    for (int i = 0; i < 8; ++i) script += "clickat " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
    script += "click BTN_MENU_SKILL\nwait visible DLG_SKILL\nwait line GRID_SKILL 2501\n";
    for (int i = 0; i < 3; ++i) script += "cell GRID_SKILL 0\nsleep 1500\n";
    ASSERT_TRUE(m_client.Start(m_address, script));

    testserver::Request cast;
    ASSERT_TRUE(Next(CS_SKILL_CAST, &cast)) << at.x << "," << at.y << "\n" << m_client.Trace() << m_client.Log();
    EXPECT_EQ(cast.size, 11);
    // W skill, D target, B 1 for a monster.
    const std::string skill = {char(testserver::kFireBolt & 0xFF), char(testserver::kFireBolt >> 8)};
    EXPECT_EQ(support::RequestBytes(cast), skill + support::WireDword(wolf.id) + std::string(1, '\1'));
    // The skill window showed the skill by its name from the installed catalogue.
    EXPECT_TRUE(m_client.WaitTrace("shown GRID_SKILL Fire Bolt")) << m_client.Trace();

    // 40, 40, then a critical 80: the wolf dies, lies a moment and is taken away.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.monsterDeaths >= 1 && c.monsterDisappears >= 1; }))
        << "hits " << m_server.GetWorld().Counts().hits << "\n" << m_client.Trace() << m_client.Log();
    EXPECT_EQ(m_server.GetWorld().Counts().hits, 3);
    EXPECT_TRUE(m_client.WaitTrace("chat 0 - Close Attack Exp:40", 60s)) << m_client.Trace();

    // The wolf struck while it fought: the own hit points fell on the status bar.
    bool hurt = false;
    support::WaitFor(
        [&] {
            const std::string trace = m_client.Trace();
            // "text TXT_HP <current>...<maximum>": a current value below the 100 of the entry.
            const std::string line = "text TXT_HP ";
            for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1))
                if (std::atoi(trace.c_str() + at + line.size()) < 100) hurt = true;
            return hurt || Ended();
        },
        60s);
    EXPECT_TRUE(hurt) << "strikes " << m_server.GetWorld().Counts().strikes << "\n" << m_client.Trace();
    EXPECT_GT(m_server.GetWorld().Counts().strikes, 0);

    // It comes back whole elsewhere in its area, and nothing the client was told went unhandled.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.monsterReturns >= 1; })) << m_client.Log();
    const std::string log = m_client.Log();
    for (const char* source : {"GameClient\\Src\\game\\GameProcessPacket", "GameClient\\Src\\creatures\\MonsterAction"})
        EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
    ExpectRunsAndClosesCleanly();
}

TEST_F(CombatProgramTest, FireBoltDraggedOntoAQuickSlotIsCastFromItAtTheSelectedWolf) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    const ScreenPoint at = OnScreen(Vector3(kStartX + 0.5f, kStartY + 0.5f, 0.0f),
                                    Vector3(float(wolf.x), float(wolf.y), 0.5f));
    // The wolf selected by clicks as above; the skill dragged from the skill window onto the third quick
    // slot, the window closed again; told by the server's whisper, a click on the slot.
    const std::string cast = "cast";
    std::string script = kEnterTown + "sleep 1000\n";
    for (int i = 0; i < 8; ++i) script += "clickat " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
    script += "click BTN_MENU_SKILL\nwait visible DLG_SKILL\nwait line GRID_SKILL 2501\n"
              "drag GRID_SKILL 0 GRID_QUICKSLOT 2\nwait line GRID_QUICKSLOT 2501\nclick BTN_MENU_SKILL\n"
              "wait hidden DLG_SKILL\nwait line CHAT_LINES Tobin: " + cast + "\ncell GRID_QUICKSLOT 2\n";
    ASSERT_TRUE(m_client.Start(m_address, script));

    // The slot holds the skill and shows its name; nothing was cast on the way.
    ASSERT_TRUE(m_client.WaitTrace("lines GRID_QUICKSLOT ||2501", 90s)) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(m_client.WaitTrace("shown GRID_QUICKSLOT ||Fire Bolt")) << m_client.Trace();
    ASSERT_TRUE(m_client.WaitTrace("hide DLG_SKILL", 60s)) << m_client.Trace();
    EXPECT_FALSE(Next(CS_SKILL_CAST, nullptr, nullptr, 0ms));
    m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("Tobin", cast));

    testserver::Request request;
    ASSERT_TRUE(Next(CS_SKILL_CAST, &request)) << at.x << "," << at.y << "\n" << m_client.Trace() << m_client.Log();
    const std::string skill = {char(testserver::kFireBolt & 0xFF), char(testserver::kFireBolt >> 8)};
    EXPECT_EQ(support::RequestBytes(request), skill + support::WireDword(wolf.id) + std::string(1, '\1'));
    // The server's answer: the wolf is hit.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.hits >= 1; })) << m_client.Log();
    const std::string log = m_client.Log();
    EXPECT_TRUE(support::LogTexts(log, "GameClient\\Src\\game\\GameProcessPacket").empty()) << log;
    ExpectRunsAndClosesCleanly();
}

namespace {

// The whisper that lets the script click the ground.
const std::string kWalkOn = "walk on";

// A fight that goes on from one click: the character swings again by itself after each swing. Then,
// told by the server's whisper, a click on the ground walks on.
class FightToTheEndTest : public CombatProgramTest {
protected:
    void BeforeStart() override {
        CombatProgramTest::BeforeStart();
        // 20, 20, a critical 40, then 20: four swings to the wolf's 100 hit points, and it does not strike.
        m_server.GetWorld().Fight().Change([](testserver::FightOptions& o) {
            o.hitDamage = 20;
            o.strikeSteps = 0;
        });
        m_server.GetConversation().SetOwnSpeed(testserver::kWalkingSpeed);
    }
    // North-east of the start along the open road, away from the windows in the middle.
    static constexpr int kGoX = kStartX + 4, kGoY = kStartY + 8;
    std::string WalkOnScript() const {
        const ScreenPoint ground =
            OnScreen(Vector3(kStartX + 0.5f, kStartY + 0.5f, 0.0f), Vector3(kGoX + 0.5f, kGoY + 0.5f, 0.0f));
        // The cursor rests on the ground first: the picking, spread over four frames, may still hold the
        // wolf the cursor was on.
        const std::string point = std::to_string(ground.x) + " " + std::to_string(ground.y);
        return "wait line CHAT_LINES Tobin: " + kWalkOn + "\nmoveat " + point + "\nsleep 500\nclickat " + point + "\n";
    }
    // Whispers the script on, then follows the walk's reports to the clicked cell: each a new cell, nearer.
    void ExpectWalkOn() {
        // What came before is not the walk's; nor is the cell it stands on, reported again.
        for (testserver::Request r; m_server.WaitRequest(GAME, &r, 0);) m_seen.push_back(r);
        const std::vector<testserver::PositionReport> before = m_server.GetWorld().Reports();
        m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("Tobin", kWalkOn));
        const auto left = [&](const testserver::PositionReport& c) { return std::max(std::abs(c.x - kGoX), std::abs(c.y - kGoY)); };
        std::vector<testserver::PositionReport> walk;
        auto arrived = [&](const testserver::Request& r) {
            const testserver::PositionReport cell = ReportOf(r);
            if (walk.empty() && !before.empty() && cell == before.back()) return false;
            walk.push_back(cell);
            return left(walk.back()) == 0;
        };
        const size_t mark = m_seen.size();
        const bool reached = Next(testserver::kMoveReport, nullptr, arrived);
        std::string asked;
        for (size_t i = mark; i < m_seen.size(); ++i) asked += std::to_string(m_seen[i].type) + " ";
        EXPECT_TRUE(reached) << walk.size() << " reports; requests " << asked << "\n" << m_client.Trace() << m_client.Log();
        EXPECT_GE(walk.size(), 3u);
        for (size_t i = 1; i < walk.size(); ++i) {
            EXPECT_NE(walk[i], walk[i - 1]) << i;
            EXPECT_LE(left(walk[i]), left(walk[i - 1])) << i;
        }
    }
    // The server never got the same report frame after frame: a cell is reported again for each of the
    // script's clicks on the wolf and before a swing, never for every frame of a swing.
    void ExpectNoReportRepeated() {
        constexpr size_t times = 8 + 2;
        const std::vector<testserver::PositionReport> kept = m_server.GetWorld().Reports();
        size_t run = 1, longest = 1;
        for (size_t i = 1; i < kept.size(); ++i) {
            run = kept[i] == kept[i - 1] ? run + 1 : 1;
            longest = std::max(longest, run);
        }
        EXPECT_LE(longest, times) << kept.size() << " reports";
    }
    // No line of the error log repeated frame after frame, and none of the motions: each row the fight
    // plays has its clips.
    void ExpectNoLogLineRepeated() {
        const std::string log = m_client.Log();
        std::map<std::string, int> count;
        for (const std::string& text : support::LogTexts(log)) ++count[text];
        for (const auto& [text, n] : count) EXPECT_LE(n, 3) << text;
        EXPECT_TRUE(support::LogTexts(log, "GameClient\\Src\\creatures\\CharacterAction").empty()) << log;
    }
};

// Bare-handed, and with the sword in hand from the entry.
class ArmedFightTest : public FightToTheEndTest, public testing::WithParamInterface<bool> {
protected:
    void AfterStart() override {
        FightToTheEndTest::AfterStart();
        testserver::ItemOptions items = testserver::ItemOptions::Default();
        for (testserver::OwnItem& item : items.inventory)
            if (item.type == testserver::items::kSword) item.worn = GetParam();
        m_server.GetWorld().Items().SetOptions(items);
    }
};

TEST_P(ArmedFightTest, OneClickFightsTheWolfToItsDeathThenAGroundClickWalksOn) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    ScreenPoint at{};
    ASSERT_TRUE(StartStrikingTheWolf(wolf, &at, WalkOnScript()));

    // One click, and four swings answered one after the other to the wolf's death.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.monsterDeaths >= 1; }))
        << at.x << "," << at.y << " hits " << m_server.GetWorld().Counts().hits << "\n" << m_client.Trace() << m_client.Log();
    EXPECT_EQ(m_server.GetWorld().Counts().hits, 4);
    EXPECT_EQ(m_server.GetWorld().Own().Weapon(), GetParam() ? testserver::items::kSword : 0);
    // It lies a moment and is taken away; the bar empties with it.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.monsterDisappears >= 1; })) << m_client.Log();
    EXPECT_TRUE(TargetBarEmptied(60s)) << m_client.Trace();
    EXPECT_EQ(m_server.GetWorld().Counts().attacks, 4);

    ExpectWalkOn();
    ExpectNoReportRepeated();
    EXPECT_EQ(m_server.GetWorld().Counts().badReports, 0);
    ExpectNoLogLineRepeated();
    ExpectRunsAndClosesCleanly();
}

INSTANTIATE_TEST_SUITE_P(Hands, ArmedFightTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Armed" : "BareHanded"; });

// A wolf that kills the own character in two strikes; the character wanders as a ghost a few steps and
// comes back whole.
class OwnDeathTest : public FightToTheEndTest {
protected:
    void BeforeStart() override {
        FightToTheEndTest::BeforeStart();
        m_server.GetWorld().Fight().Change([](testserver::FightOptions& o) {
            o.hitDamage = 1;
            o.strikeSteps = 1;
            o.monsterDamage = 50;
            o.ghostSteps = 10;  // three seconds of the ghost among the wolves
        });
    }
};

TEST_F(OwnDeathTest, StruckToDeathTheCharacterLiesDownComesBackFromItsGhostAndWalksOn) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    ScreenPoint at{};
    // The death dialog offers the ghost, taken once the death has played out (the server's whisper
    // says so); after its return, the walk.
    const std::string rise = "rise";
    ASSERT_TRUE(StartStrikingTheWolf(wolf, &at,
                                     "wait visible DLG_DEATH\nwait line CHAT_LINES Tobin: " + rise +
                                         "\nclick BTN_DEATH_GHOST\n" + WalkOnScript()));
    support::WaitFor([&] { return m_server.GetWorld().Fight().Progress().deaths >= 1 || Ended(); }, 90s);
    ASSERT_EQ(m_server.GetWorld().Fight().Progress().deaths, 1) << m_client.Trace() << m_client.Log();
    ASSERT_TRUE(m_client.WaitTrace("show DLG_DEATH", 60s)) << m_client.Trace();
    // The character lies down: at the end of its death "die.fxo" plays where it lies.
    bool died = false;
    support::WaitFor(
        [&] {
            const std::string trace = m_client.Trace();
            died = trace.find("effect die.fxo", trace.find("show DLG_DEATH")) != std::string::npos;
            return died || Ended();
        },
        60s);
    EXPECT_TRUE(died) << m_client.Trace();
    m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("Tobin", rise));
    // Back, it is struck no more: the walk is the test's.
    m_server.GetWorld().Fight().Change([](testserver::FightOptions& o) { o.strikeSteps = 0; });
    ASSERT_TRUE(m_client.WaitTrace("show DLG_DEATH", 60s)) << m_client.Trace();
    support::WaitFor([&] { return m_server.GetWorld().Fight().Progress().returns >= 1 || Ended(); }, 90s);
    ASSERT_EQ(m_server.GetWorld().Fight().Progress().returns, 1) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(m_client.WaitTrace("hide DLG_DEATH", 60s)) << m_client.Trace();
    EXPECT_EQ(m_server.GetWorld().Own().hp, m_server.GetWorld().Own().maxHp);

    ExpectWalkOn();
    // One death, one dialog: answered, it stayed away while the ghost walked with the wolf about.
    const std::string trace = m_client.Trace();
    size_t shown = 0;
    for (size_t i = trace.find("show DLG_DEATH"); i != std::string::npos; i = trace.find("show DLG_DEATH", i + 1)) ++shown;
    EXPECT_EQ(shown, 1u) << trace;
    ExpectNoReportRepeated();
    ExpectNoLogLineRepeated();
    const std::string log = m_client.Log();
    EXPECT_TRUE(support::LogTexts(log, "GameClient\\Src\\game\\GameProcessPacket").empty()) << log;
    ExpectRunsAndClosesCleanly();
}

}  // namespace
