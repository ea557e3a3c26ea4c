// The fishing game with recording doubles: loading, casting and its requests, the states over frames and
// mouse input, the server's entry points and the drawing calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FishingSupport.h"
#include "base/Global.h"
#include "net/Client.h"
#include "net/GameProtocol.h"
#include "support/ClientFixture.h"
#include "support/ErrLog.h"

namespace {

using namespace fishing_test;

// Drives CMiniGame through its whole cycle and compares its state, the calls it makes on the
// doubles and the bytes it sends. Cast sends a request, OnStart makes the game active, Update
// turns elapsed time and mouse input into steps, and OnEnd clears it. Each step adds the
// difference of two neighbouring curve values to the float's offset, ten steps to a segment and
// four segments to a pattern. The doubles share one call log, and Start empties it and the sent
// bytes so that a test sees just its own.
constexpr DWORD MY_ID = 1001;
constexpr DWORD OTHER_ID = 2002;
// "물을 향해 낚시대를 던져주세요", "낚시대를 당겼습니다!" as the GUI double writes their chat lines.
const std::string THROW_LINE = "AddChatLine(,\xb9\xb0\xc0\xbb \xc7\xe2\xc7\xd8 \xb3\xac\xbd\xc3\xb4\xeb\xb8\xa6 "
                               "\xb4\xf8\xc1\xae\xc1\xd6\xbc\xbc\xbf\xe4,4278255360,0,0)";
const std::string PULL_LINE = "AddChatLine(,\xb3\xac\xbd\xc3\xb4\xeb\xb8\xa6 \xb4\xe7\xb0\xe5\xbd\xc0\xb4\xcf\xb4\xd9!,4278255360,0,0)";

// Which load fails (0 none, 1 to 4 in the order box, water, water 2, float).
int s_nFailingLoad = 0;
// Loads since the last reset. It has to go back to 0 together with a new s_nFailingLoad, or the
// wrong picture fails.
int s_nLoads = 0;
// Sprites made and not yet destroyed; TearDown expects 0, which catches a reference the game did
// not release.
int s_nLiveSprites = 0;

class FakeSprite : public RecordingSprite {
public:
    FakeSprite() : RecordingSprite(support::Calls(), "sprite.") {
        _ComponentReference(this);
        ++s_nLiveSprites;
    }
    ~FakeSprite() override { --s_nLiveSprites; }
    BOOL Load(const char* file, int width, int height, int flags) override {
        RecordingSprite::Load(file, width, height, flags);
        // Counts first, so the first load is 1 and a failing number of 0 matches none.
        return ++s_nLoads != s_nFailingLoad;
    }
};
IComponent* CreateFakeSprite() { return new FakeSprite; }
// Registered under the name "Sprite", so the game's pictures become FakeSprites; the null pair
// ends the table.
const ComponentInfo s_aSprite[] = {{"Sprite", CreateFakeSprite}, {nullptr, nullptr}};

std::vector<uint8_t> Bytes(std::initializer_list<int> bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

class MiniGameTest : public support::ClientFixture {
protected:
    // The factory, the globals and the world have to be ready before Init, which makes and loads
    // the sprites. The rod is set as the equipped item so that a plain Cast is accepted, and the
    // log is cleared of the loading calls.
    void SetUp() override {
        support::ClientFixture::SetUp();
        s_nFailingLoad = s_nLoads = 0;
        AddComponent(s_aSprite);
        g_dwMyID = MY_ID;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        m_world.m_characters = {{MY_ID, &m_me}, {OTHER_ID, &m_other}};
        m_services->gui.Returns("GetEquippedItem", static_cast<int>(FISHING_ITEM));
        m_pGame = std::make_unique<CMiniGame>();
        m_pGame->Init(&m_world);
        m_log.Clear();
    }
    void TearDown() override {
        // The game has to go before the count is checked, since it holds the sprites, and before
        // their factory is removed.
        m_pGame.reset();
        EXPECT_EQ(s_nLiveSprites, 0);
        RemoveComponent(s_aSprite);
        support::ClientFixture::TearDown();
    }
    std::vector<std::string> AssertionTexts() { return support::LogTexts(m_folder->ErrLog(), SOURCE); }
    // A cast from the player at the origin, then the game started by the server.
    void Start() {
        const Vector3 point(5, 5, 0);
        ASSERT_EQ(m_pGame->Cast(&m_me, &point), 1);
        m_pGame->OnStart(MY_ID);
        ASSERT_EQ(m_pGame->IsActive(), 1);
        // Takes the bytes of the cast away, so the next Received() gives only what came after.
        m_server->Received();
        m_log.Clear();
    }
    // Frames of 34 ms, one animation step each.
    void Steps(int count) {
        // A step needs more than 33 ms, so 34 is the shortest frame that makes one.
        for (int i = 0; i < count; ++i) m_pGame->Update(34);
    }
    // Only changes what the input double answers; the game notices at its next Update.
    void Mouse(BOOL down, int x, int y) {
        m_services->input.Returns("IsLeftButtonDown", down);
        m_services->input.Returns("GetMouseX", x);
        m_services->input.Returns("GetMouseY", y);
    }

    FakeWorld m_world;
    FakeCreature m_me{"me.", Vector3(0, 0, 0)};
    FakeCreature m_other{"other.", Vector3(10, 20, 3)};
    std::unique_ptr<CMiniGame> m_pGame;
};

TEST_F(MiniGameTest, LoadsItsFourPicturesAndStopsAtTheFirstThatFails) {
    const std::vector<std::string> loads = {"sprite.Load(Interface/FishBox.bmp,180,137,0)",
                                            "sprite.Load(Interface/FishWater.tga,344,65,0)",
                                            "sprite.Load(Interface/FishWater2.tga,344,65,0)",
                                            "sprite.Load(Interface/FishFloat.tga,172,129,0)"};
    const std::string bitmap = "!\"\xba\xf1\xc6\xae\xb8\xca \xc6\xc4\xc0\xcf \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\"";
    const std::string tga = "!\"tga \xc6\xc4\xc0\xcf \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\"";
    struct Case {
        int failing;
        // Sprites left after Init. The one whose load failed is released again: a failure at the
        // second load means two tries and one kept.
        int kept;
        std::vector<std::string> log;
    };
    const Case cases[] = {{0, 4, {}}, {1, 0, {bitmap}}, {2, 1, {tga}}, {4, 3, {tga}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Destroyed before the counters are reset, so that the live count covers the new game
        // alone.
        m_pGame.reset();
        m_log.Clear();
        m_folder->Write("errlog.txt", "");
        s_nFailingLoad = c.failing;
        s_nLoads = 0;
        m_pGame = std::make_unique<CMiniGame>();
        m_pGame->Init(&m_world);
        const size_t made = c.failing ? static_cast<size_t>(c.failing) : 4;
        EXPECT_EQ(m_log.Starting("sprite.Load("), std::vector<std::string>(loads.begin(), loads.begin() + made));
        EXPECT_EQ(s_nLiveSprites, c.kept);
        EXPECT_EQ(AssertionTexts(), c.log);
    }
    // The last case left three sprites. They are freed here, and destroying the game in TearDown
    // must not free them again.
    m_pGame->ReleaseSprites();
    EXPECT_EQ(s_nLiveSprites, 0);
}

TEST_F(MiniGameTest, ACastSendsTheActionAndThePointCutTowardZero) {
    const Vector3 point(3.7f, -2.9f, -0.5f);
    ASSERT_EQ(m_pGame->Cast(&m_me, &point), 1);
    // The leading length counts the whole packet: 2 + 2 + 1 = 5, then 2 + 2 + 3 * 4 = 16. The
    // coordinates 3.7, -2.9 and -0.5 go as 3, -2 and 0; rounding down would have sent -3 and -1.
    EXPECT_EQ(m_server->Received(), Bytes({0x05, 0x00, 0xB5, 0x00, 0x01,                           // CS_FISHING, cast
                                           0x10, 0x00, 0xB6, 0x00, 0x03, 0x00, 0x00, 0x00,        // CS_FISHING_POINT
                                           0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}));
    // The game keeps the exact point; only the sent copy is cut.
    EXPECT_EQ(m_pGame->GetCastPoint(), point);
    EXPECT_EQ(m_pGame->IsActive(), 0);  // until the server starts it
}

TEST_F(MiniGameTest, ACastIsRefusedUnlessThePlayerMayFishThere) {
    struct Case {
        const char* what;
        int state;
        BOOL mounted;
        int item;
        int weaponClass;
        Vector3 point;
        BOOL result;
        // Whether the chat line asking for a throw at the water appears: just for a point above
        // height 0, the other refusals are silent.
        bool chat;
    };
    const int rod = FISHING_ITEM;
    const Case cases[] = {
        {"15 away", CREATURE_STAND, 0, rod, 0, {15, 0, 0}, 1, false},
        {"15.01 away", CREATURE_STAND, 0, rod, 0, {15.01f, 0, 0}, 0, false},
        {"moving", CREATURE_MOVE, 0, rod, 0, {1, 1, 0}, 1, false},
        {"attacking", CREATURE_ATTACK, 0, rod, 0, {1, 1, 0}, 0, false},
        {"dead", CREATURE_DEAD, 0, rod, 0, {1, 1, 0}, 0, false},
        {"mounted", CREATURE_STAND, 1, rod, 0, {1, 1, 0}, 0, false},
        {"no rod", CREATURE_STAND, 0, 0, 0, {1, 1, 0}, 0, false},
        {"another item", CREATURE_STAND, 0, rod + 1, 0, {1, 1, 0}, 0, false},
        {"a weapon", CREATURE_STAND, 0, rod, 3, {1, 1, 0}, 0, false},
        {"above the water", CREATURE_STAND, 0, rod, 0, {1, 1, 0.1f}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The doubles keep their answers, so each row sets all four. The server starts no game
        // here, so an accepted cast does not affect the next row.
        m_me.Returns("GetState", c.state);
        m_me.Returns("IsMounted", c.mounted);
        m_me.Returns("GetWeaponClass", c.weaponClass);
        m_services->gui.Returns("GetEquippedItem", c.item);
        m_log.Clear();
        EXPECT_EQ(m_pGame->Cast(&m_me, &c.point), c.result);
        EXPECT_EQ(m_log.Has(THROW_LINE), c.chat);
        // An accepted cast sends both packets, 5 + 16 = 21 bytes; a refused one sends neither.
        EXPECT_EQ(m_server->Received().size(), c.result ? 21u : 0u);
    }
    EXPECT_EQ(m_pGame->Cast(nullptr, &cases[0].point), 0);  // no player yet: only logged
    EXPECT_EQ(AssertionTexts(), std::vector<std::string>{"pPlayer"});
}

TEST_F(MiniGameTest, AStartedGameIsActiveAndAFurtherCastSendsNothing) {
    const Vector3 point(4, 3, 0);
    ASSERT_EQ(m_pGame->Cast(&m_me, &point), 1);
    m_server->Received();
    m_pGame->OnStart(OTHER_ID);  // only the own character's game starts
    EXPECT_EQ(m_pGame->IsActive(), 0);
    m_log.Clear();
    m_pGame->OnStart(MY_ID);
    EXPECT_EQ(m_pGame->IsActive(), 1);
    // The character turns by the cast point minus its own position, here (4,3,0) minus the origin,
    // with the length left as it is.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"me.SetState(0)", "me.SetDirection({4,3,0})",
                                                       "me.HoldMotion()"}));
    // Returns 1 as if accepted, although nothing is sent: callers cannot tell the two apart by the
    // result.
    EXPECT_EQ(m_pGame->Cast(&m_me, &point), 1);
    EXPECT_TRUE(m_server->Received().empty());
}

TEST_F(MiniGameTest, TheIdleFloatBobsFourSegmentsOfTenStepsMoreThan33MsApart) {
    Start();
    EXPECT_EQ(m_pGame->Update(33), 1);
    EXPECT_EQ(m_pGame->GetStep(), 0);  // 33 ms is not yet a step
    // Time adds up over frames: 33 + 1 = 34 ms makes the first step.
    m_pGame->Update(1);
    EXPECT_EQ(m_pGame->GetStep(), 1);
    EXPECT_EQ(m_pGame->GetFloatOffset(), -1);
    EXPECT_EQ(m_pGame->GetWaterOffset1(), 1);
    EXPECT_EQ(m_pGame->GetWaterOffset2(), 172);  // 0 - 1 goes back to 172
    // Curve 3, 4, 5, 4, 3: down for two segments, up for two, then again from 0.
    const int expected[] = {-10, -20, -10, 0};
    // With the step above these make ten, the end of the first segment; the loop then checks at
    // each segment's end.
    Steps(9);
    for (int segment = 0; segment < 4; ++segment) {
        SCOPED_TRACE(segment);
        EXPECT_EQ(m_pGame->GetFloatOffset(), expected[segment]);
        EXPECT_EQ(m_pGame->GetSegment(), (segment + 1) % 4);
        EXPECT_EQ(m_pGame->GetStep(), 0);
        Steps(10);
    }
    // 1 + 9 + 40 = 50 steps have passed, so this reaches 172. The first water wraps to 0 there,
    // while the second counts down from 172 and stands at 173 - 172 = 1; its cycle is one step
    // longer.
    Steps(172 - 50);
    EXPECT_EQ(m_pGame->GetWaterOffset1(), 0);
    EXPECT_EQ(m_pGame->GetWaterOffset2(), 1);
    EXPECT_EQ(m_pGame->GetPattern(), PATTERN_IDLE);
}

TEST_F(MiniGameTest, SetPatternTakesEffectAtTheNextStepAndRefusesValuesBeyondTheTable) {
    Start();
    struct Case {
        DWORD id;
        BYTE pattern;
        // The value expected after this call. It carries over from row to row, as an ignored or
        // refused call leaves the one before.
        BYTE next;
        bool logged;
    };
    const Case cases[] = {{MY_ID, 3, 3, false}, {OTHER_ID, 5, 3, false}, {MY_ID, 7, 7, false},
                          {MY_ID, 9, 7, true},  {MY_ID, 255, 7, true},   {MY_ID, 8, 8, true},
                          {MY_ID, 0, 0, true},  {MY_ID, 1, 1, false}};
    const std::string assertion = "( PATTERN_1 <= btPattern ) && ( btPattern <= PATTERN_7 )";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern));
        m_folder->Write("errlog.txt", "");
        m_pGame->SetPattern(c.id, c.pattern);
        EXPECT_EQ(m_pGame->GetNextPattern(), c.next);
        EXPECT_EQ(AssertionTexts(), c.logged ? std::vector<std::string>{assertion} : std::vector<std::string>{});
    }
    m_pGame->Update(34);  // the switch is the step
    EXPECT_EQ(m_pGame->GetPattern(), 1);
    EXPECT_EQ(std::vector<DWORD>(m_pGame->GetCurve(), m_pGame->GetCurve() + 5), (std::vector<DWORD>{3, 4, 5, 9, 10}));
    EXPECT_EQ(m_pGame->GetFloatOffset(), 0);
    m_pGame->Update(34);
    EXPECT_EQ(m_pGame->GetFloatOffset(), -1);
    Steps(19);
    // 20 moving steps at 3 - 4 and 4 - 5, each -1; the frame that switched moved nothing.
    EXPECT_EQ(m_pGame->GetFloatOffset(), -20);
    m_pGame->Update(34);
    EXPECT_EQ(m_pGame->GetFloatOffset(), -24);  // 5 - 9 in the third segment moves by 4 a step
}

TEST_F(MiniGameTest, ABiteEndedGoesBackToIdleAtOnce) {
    Start();
    m_pGame->SetPattern(MY_ID, 4);
    // One frame for the switch and four steps of pattern 4, so there is movement to be reset.
    Steps(5);
    ASSERT_EQ(m_pGame->GetPattern(), 4);
    m_pGame->SetBite(1);
    EXPECT_EQ(m_pGame->GetBite(), 1);
    EXPECT_EQ(m_pGame->GetPattern(), 4);
    // Both the current and the next pattern change without waiting for an Update; with the next
    // one left at 4, the bite's pattern would come back.
    m_pGame->SetBite(0);
    EXPECT_EQ(m_pGame->GetPattern(), PATTERN_IDLE);
    EXPECT_EQ(m_pGame->GetNextPattern(), PATTERN_IDLE);
    EXPECT_EQ(m_pGame->GetStep(), 0);
    EXPECT_EQ(m_pGame->GetFloatOffset(), 0);
}

TEST_F(MiniGameTest, AQuickLongFlickPullsAndThePulledPatternPlaysOnce) {
    struct Case {
        int dx, dy;
        DWORD ms;
        bool pulls;
    };
    // The distance is the straight line and has to exceed 300: (180,240) is exactly 300 and does
    // not pull, (181,241) is about 301.4 and does. Time is tried on both sides of a second, at 900
    // and 1100 ms.
    const Case cases[] = {{301, 0, 900, true}, {301, 0, 1100, false}, {299, 0, 900, false},
                          {0, -301, 500, true}, {180, 240, 900, false}, {181, 241, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " in " << c.ms);
        // A new game for each row, as a pull leaves its pattern running.
        m_pGame = std::make_unique<CMiniGame>();
        m_pGame->Init(&m_world);
        Start();
        Mouse(1, 400, 400);
        m_pGame->Update(100);
        // With the frame before, the button is held for ms in all: 900 gives one frame and eight
        // more. The release comes in a frame of its own.
        for (DWORD t = 100; t < c.ms; t += 100) m_pGame->Update(100);
        Mouse(0, 400 + c.dx, 400 + c.dy);
        m_pGame->Update(100);
        EXPECT_EQ(m_log.Has(PULL_LINE), c.pulls);
        EXPECT_EQ(m_server->Received(), c.pulls ? Bytes({0x05, 0x00, 0xB5, 0x00, 0x02}) : Bytes({}));
        EXPECT_EQ(m_pGame->GetPattern(), c.pulls ? PATTERN_PULLED : PATTERN_IDLE);
    }
    // The pulled pattern's curve 2, 13, 11, 5, 3 for 40 steps, its first in the pull's own frame.
    EXPECT_EQ(m_pGame->GetFloatOffset(), -11);
    // The button stays up, so the steps below do not begin another flick.
    Mouse(0, 0, 0);
    Steps(9);
    EXPECT_EQ(m_pGame->GetFloatOffset(), -110);
    // 1 + 9 + 30 = 40 steps complete the pattern. Its curve alone would end at 10 * (2 - 3) = -10;
    // the 0 below comes from the return to idle.
    Steps(30);
    EXPECT_EQ(m_pGame->GetPattern(), PATTERN_IDLE);
    EXPECT_EQ(m_pGame->GetNextPattern(), PATTERN_IDLE);
    EXPECT_EQ(m_pGame->GetFloatOffset(), 0);
    EXPECT_EQ(m_pGame->GetSegment(), 0);
}

TEST_F(MiniGameTest, TheEndClearsTheGameAndOtherCastsTurnOtherCharacters) {
    Start();
    m_pGame->SetBite(1);
    Steps(15);
    // The id chooses the character set back to standing; the own game ends although another
    // character is named.
    m_pGame->OnEnd(OTHER_ID);
    EXPECT_EQ(m_pGame->IsActive(), 0);
    EXPECT_EQ(m_pGame->GetBite(), 0);
    EXPECT_EQ(m_pGame->GetSegment(), 0);
    EXPECT_EQ(m_pGame->GetFloatOffset(), 0);
    EXPECT_TRUE(m_log.Has("other.SetState(0)"));
    EXPECT_EQ(m_pGame->Update(34), 0);
    m_log.Clear();
    m_pGame->OnOtherCast(MY_ID, 5, 5);  // the own cast is the game's own
    EXPECT_TRUE(m_log.Lines().empty());
    // Direction is the point minus the character's position, 13 - 10 and 24 - 20. The height stays
    // 0 although the character stands at 3.
    m_pGame->OnOtherCast(OTHER_ID, 13, 24);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"other.SetState(0)", "other.SetDirection({3,4,0})",
                                                       "other.HoldMotion()"}));
    // An id the world does not know yields a null character: each of the two calls logs one text
    // and changes nobody.
    m_pGame->OnOtherCast(3003, 1, 1);
    m_pGame->OnEnd(3003);
    EXPECT_EQ(AssertionTexts(), (std::vector<std::string>{NO_CHARACTER, NO_CHARACTER}));
}

TEST_F(MiniGameTest, DrawsTheBoxTheTwoWatersAndTheFloatOnlyWhileActive) {
    m_pGame->Render();
    EXPECT_TRUE(m_log.Lines().empty());
    Start();
    Steps(3);
    m_log.Clear();
    m_pGame->Render();
    // The box ends at the right edge, 620 + 180 = 800. Each water shows 172 of the picture's 344
    // columns from its own offset, so the largest offset, 172, still fits. The float keeps its
    // place on the screen while its source row follows the offset, -3 after three steps; cutting
    // it is left to the sprite.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"sprite.DrawRegion(620,413,0,0,180,137)",
                                                       "sprite.DrawRegion(624,485,3,0,172,65)",
                                                       "sprite.DrawRegion(624,485,170,0,172,65)",
                                                       "sprite.DrawStretched(705,417,10,129,0,-3,10,129)"}));
}

TEST_F(MiniGameTest, WithoutAWorldOrSpritesItOnlyLogs) {
    m_pGame = std::make_unique<CMiniGame>();
    s_nFailingLoad = 1;  // the box does not load: no sprite is made after it
    // SetUp already loaded four pictures; without the reset the box would be the fifth load and
    // would not fail.
    s_nLoads = 0;
    m_folder->Write("errlog.txt", "");
    m_pGame->Init(nullptr);
    const Vector3 point(1, 1, 0);
    // Cast works on the player it is given, so it succeeds without a world.
    EXPECT_EQ(m_pGame->Cast(&m_me, &point), 1);
    m_pGame->OnStart(MY_ID);
    m_pGame->OnEnd(MY_ID);
    m_pGame->OnOtherCast(OTHER_ID, 0, 0);
    // OnEnd cleared the game, so it is started again before the frames and the drawing.
    m_pGame->OnStart(MY_ID);
    m_log.Clear();
    Steps(2);
    m_pGame->Render();
    EXPECT_TRUE(m_log.Starting("sprite.").empty());
    const std::vector<std::string> texts = AssertionTexts();
    ASSERT_FALSE(texts.empty());
    // The null world is logged before the failed picture, so this text comes first.
    EXPECT_EQ(texts.front(), "pWorld");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "m_pWorld"), 5);
}

}  // namespace
