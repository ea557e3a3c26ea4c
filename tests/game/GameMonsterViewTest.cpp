// The monsters in view and the entity speech: both appear forms make the monster from its record (a
// repeated appear replaces it, and a pick on the old one goes), a disappear removes it, a move finishes
// the walk under way and starts the next, the battle message switches the motion group; speech balloons
// go over the function entities the World holds; the discarded message changes nothing. Messages cut
// short, unknown ids and cells off the grid are taken without harm.
#include "GameTestSupport.h"

#include <climits>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/Packages.h"

using namespace game_test;

namespace {

constexpr char MONSTER_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr char SPEECH_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";

// The monsters the view World holds now.
int g_nLiveMonsters = 0;

std::string Id(DWORD id) { return std::to_string(id); }

// A monster of the view World: what the handlers set on it goes to the shared log as "m<id>.Op(...)",
// and so does the end of its walk it is asked for; it stands where its record puts it until it is
// placed or sent on.
class ViewMonster : public RecordingICreature {
public:
    ViewMonster(WORD id, const MonsterCreateInfo& info)
        : RecordingICreature(support::Calls(), "m" + Id(id) + "."),
          m_wID(id),
          m_Info(info),
          m_vDestination(static_cast<float>(info.x), static_cast<float>(info.y), 0.0f) {
        _ComponentReference(this);
        ++g_nLiveMonsters;
    }
    ~ViewMonster() override { --g_nLiveMonsters; }

    DWORD GetId() override { return m_wID; }
    int GetType() override { return CREATURE_MONSTER; }
    Vector3 GetDestination() override {
        RecordCall("GetDestination");
        return m_vDestination;
    }
    void SetPosition(const Vector3* position) override {
        RecordingICreature::SetPosition(position);
        if (position) m_vDestination = *position;
    }
    void MoveTo(const Vector3* position) override {
        RecordingICreature::MoveTo(position);
        if (position) m_vDestination = *position;
    }

    const WORD m_wID;
    const MonsterCreateInfo m_Info;
    Vector3 m_vDestination;
};

// The game scene's World, keeping its monsters by id as the World does and finding the function
// entities a test gives it.
class MonsterWorld : public FakeWorld {
public:
    void CreateMonster(WORD id, const MonsterCreateInfo* record) override {
        RecordingWorld::CreateMonster(id, record);
        if (record && !m_bRefuse) m_monsters.Put(id, new ViewMonster(id, *record));
    }
    ICreature* FindMonster(WORD id) override {
        RecordingWorld::FindMonster(id);
        return m_monsters.Held(id);
    }
    void RemoveMonster(WORD id) override {
        RecordingWorld::RemoveMonster(id);
        m_monsters.Remove(id);
    }
    FuncEntity* FindFuncEntity(DWORD id) override {
        RecordingWorld::FindFuncEntity(id);
        const auto it = m_entities.find(id);
        return it == m_entities.end() ? nullptr : it->second;
    }

    HeldCreatures<WORD, ViewMonster> m_monsters{*this};
    bool m_bRefuse = false;  // creations fail, as for a kind that cannot be made
    std::map<DWORD, FuncEntity*> m_entities;
};

IComponent* MakeMonsterWorld() { return new MonsterWorld; }
const ComponentInfo g_aMonsterWorld[] = {{"World", MakeMonsterWorld}, {nullptr, nullptr}};

// SC_MONSTER_APPEAR's fields, in order, as the server writes them.
struct Appear {
    WORD id = 7;
    WORD type = 301;
    int x = 10, y = 20;
    BYTE speed = 12, battleSpeed = 34, battle = 0;
    DWORD hp = 80, maxHp = 100;
    BYTE unused = 0xEE;

    Fields ToFields() const {
        Fields f;
        f.Word(id).Word(type).Dword(static_cast<DWORD>(x)).Dword(static_cast<DWORD>(y));
        return f.Byte(speed).Byte(battleSpeed).Byte(battle).Dword(hp).Dword(maxHp).Byte(unused);
    }
};

// SC_MONSTER_APPEAR2's fields, in order.
struct Appear2 {
    WORD id = 7;
    WORD type = 302;
    int x = 10, y = 20;
    int facing = 90;
    DWORD hp = 60, maxHp = 100;

    Fields ToFields() const {
        Fields f;
        f.Word(id).Word(type).Dword(static_cast<DWORD>(x)).Dword(static_cast<DWORD>(y));
        return f.Dword(static_cast<DWORD>(facing)).Dword(hp).Dword(maxHp);
    }
};

template <class T, class F>
T With(F change) {
    T fields;
    change(fields);
    return fields;
}

Fields Move(WORD id, int x, int y) {
    return Fields().Word(id).Dword(static_cast<DWORD>(x)).Dword(static_cast<DWORD>(y));
}
Fields Battle(WORD id, BYTE flag) { return Fields().Word(id).Byte(flag); }
Fields Speech(DWORD id1, const std::string& text1, DWORD id2, const std::string& text2) {
    return Fields().Dword(id1).String(text1).Dword(id2).String(text2);
}

// The calls of an appear of a new id: looked up, made, looked up again, then what is set on it.
std::vector<std::string> Made(WORD id, const std::vector<std::string>& set) {
    std::vector<std::string> calls = {"world.CreateMonster(" + Id(id) + ",ptr)"};
    for (const std::string& op : set) calls.push_back("m" + Id(id) + "." + op);
    return calls;
}

// The game scene with the monster World; frames leave out their per-frame calls.
class MonsterViewTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_nLiveMonsters = 0;
        AddComponent(g_aMonsterWorld);
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pFakeWorld, nullptr);
        g_pFakeWorld->Returns("GetHeight", 3.0f);
        m_log.Ignore({"Update"});
        m_log.Clear();
    }
    void TearDown() override {
        GameFixture::TearDown();
        RemoveComponent(g_aMonsterWorld);
        EXPECT_EQ(g_nLiveMonsters, 0);
    }

    MonsterWorld& View() const { return *static_cast<MonsterWorld*>(g_pFakeWorld); }
    ViewMonster* Held(WORD id) const { return View().m_monsters.Held(id); }
    void Appears(const Appear& a) { Handle(SC_MONSTER_APPEAR, a.ToFields()); }

    // The message exactly as given, cut short or not; the calls it made.
    std::vector<std::string> Deliver(WORD type, const std::vector<uint8_t>& fields) {
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), type, fields);
        return m_log.Since(mark);
    }
    int ReaderLines() const { return static_cast<int>(Texts(MESSAGE_SOURCE).size()); }
    std::vector<std::string> HandlerLines() const { return Texts(MONSTER_SOURCE); }
};

}  // namespace

TEST_F(MonsterViewTest, AnAppearMakesTheMonsterFromItsRecordAndSetsItsHitPoints) {
    struct Case {
        const char* name;
        Appear appear;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"peace", Appear(), Made(7, {"SetHP(80,100)"})},
        {"battle group, far cell",
         With<Appear>([](Appear& a) { a.id = 8, a.x = -4, a.y = 499, a.battle = 1, a.speed = 0, a.battleSpeed = 255; }),
         Made(8, {"SetHP(80,100)"})},
        {"the highest id, no hit points", With<Appear>([](Appear& a) { a.id = 0xFFFF, a.hp = 0, a.maxHp = 0; }),
         Made(0xFFFF, {"SetHP(0,0)"})},
        {"id 0, hit points past the int range",
         With<Appear>([](Appear& a) { a.id = 0, a.hp = 0xFFFFFFFF, a.maxHp = 0x80000000; }),
         Made(0, {"SetHP(-1,-2147483648)"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Handle(SC_MONSTER_APPEAR, c.appear.ToFields()), c.calls);
        ASSERT_NE(Held(c.appear.id), nullptr);
        const MonsterCreateInfo& info = Held(c.appear.id)->m_Info;
        EXPECT_EQ(info.wType, c.appear.type);
        EXPECT_EQ(info.x, c.appear.x);
        EXPECT_EQ(info.y, c.appear.y);
        EXPECT_EQ(info.btSpeed, c.appear.speed);
        EXPECT_EQ(info.btBattleSpeed, c.appear.battleSpeed);
        EXPECT_EQ(info.btBattle, c.appear.battle);
    }
    EXPECT_EQ(View().m_monsters.Count(), std::size(cases));
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{});
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{});
}

TEST_F(MonsterViewTest, TheSecondFormTurnsTheMonsterAndGivesItSpeedsOfItsOwn) {
    const int facings[] = {0, 90, 359, 720, -90, INT_MIN};
    WORD id = 20;
    for (int facing : facings) {
        SCOPED_TRACE(facing);
        EXPECT_EQ(Handle(SC_MONSTER_APPEAR2, With<Appear2>([&](Appear2& a) { a.id = id, a.facing = facing; }).ToFields()),
                  Made(id, {"Rotate(" + std::to_string(facing) + ")", "SetHP(60,100)"}));
        ASSERT_NE(Held(id), nullptr);
        const MonsterCreateInfo& info = Held(id)->m_Info;
        EXPECT_EQ(info.wType, 302);
        EXPECT_EQ(info.x, 10);
        EXPECT_EQ(info.y, 20);
        // Not 0, or the monster would stand until each move made it jump a cell.
        EXPECT_GT(info.btSpeed, 0);
        EXPECT_GT(info.btBattleSpeed, 0);
        EXPECT_EQ(info.btBattle, 0);
        ++id;
    }
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{});
}

TEST_F(MonsterViewTest, ARepeatedAppearOfEitherFormReplacesTheMonsterAndOnlyAPickOnTheOldOneGoes) {
    struct Case {
        const char* name;
        bool second;      // SC_MONSTER_APPEAR2, else SC_MONSTER_APPEAR
        bool tells;       // the World's listener hears of the removal
        WORD pickId;      // the pick and the current target on this monster before the appear
        WORD pickAfter;   // 0: no pick afterwards
        bool targetKept;
    };
    const Case cases[] = {
        {"first form, pick on the replaced", false, true, 7, 0, false},
        {"first form, pick on another", false, true, 8, 8, true},
        {"second form, pick on the replaced", true, true, 7, 0, false},
        {"second form, pick on another", true, true, 8, 8, true},
        // The handlers let go of the pick before the monster goes, whoever else hears of it.
        {"first form, unheard removal", false, false, 7, 0, true},
        {"second form, unheard removal", true, false, 7, 0, true},
    };
    Appears(Appear());
    Appears(With<Appear>([](Appear& a) { a.id = 8; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View().m_monsters.m_bTellsRemovals = c.tells;
        g_pPickMonster = Held(c.pickId);
        g_btTargetType = 2;
        g_dwTargetID = c.pickId;
        ViewMonster* pOld = Held(7);
        ASSERT_NE(pOld, nullptr);

        std::vector<std::string> calls;
        std::vector<std::string> expected = Made(7, {"SetHP(80,100)"});
        if (c.second) {
            calls = Handle(SC_MONSTER_APPEAR2, With<Appear2>([](Appear2& a) { a.x = 50, a.hp = 80; }).ToFields());
            expected.insert(expected.end() - 1, "m7.Rotate(90)");
        } else {
            calls = Handle(SC_MONSTER_APPEAR, With<Appear>([](Appear& a) { a.x = 50; }).ToFields());
        }
        expected.insert(expected.begin(), "world.RemoveMonster(7)");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(View().m_monsters.Count(), 2u);
        EXPECT_EQ(g_nLiveMonsters, 2);
        ASSERT_NE(Held(7), nullptr);
        EXPECT_EQ(Held(7)->m_Info.x, 50);
        EXPECT_EQ(g_pPickMonster, c.pickAfter ? Held(c.pickAfter) : nullptr);
        EXPECT_EQ(g_dwTargetID, c.targetKept ? c.pickId : 0u);
        EXPECT_EQ(g_btTargetType, c.targetKept ? 2 : 0);
    }
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{});
}

TEST_F(MonsterViewTest, AMonsterTheWorldCannotMakeGetsNothingSetAndOnlyTheSecondFormLogsIt) {
    View().m_bRefuse = true;
    ExpectHandled({
        {SC_MONSTER_APPEAR, Appear().ToFields(), Made(7, {})},
        {SC_MONSTER_APPEAR2, Appear2().ToFields(), Made(7, {})},
    });
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{"!\"Not Found The Mob\""});
    EXPECT_EQ(View().m_monsters.Count(), 0u);
}

TEST_F(MonsterViewTest, ADisappearRemovesTheMonsterAndForgetsAPickNamingItsIdEvenWhenTheWorldHoldsNone) {
    Appears(Appear());
    Appears(With<Appear>([](Appear& a) { a.id = 8; }));
    // Creatures the pick may name that the World does not hold under their id.
    ViewMonster stray9(9, MonsterCreateInfo{});
    ViewMonster stray10(10, MonsterCreateInfo{});
    struct Case {
        const char* name;
        WORD id;
        ICreature* pick;
        std::vector<std::string> calls;
        bool pickKept;
    };
    const Case cases[] = {
        {"held, picked", 8, Held(8), {"world.RemoveMonster(8)"}, false},
        {"held, another picked", 7, &stray10, {"world.RemoveMonster(7)"}, true},
        {"gone already", 7, nullptr, {}, false},
        {"never held, its id picked", 9, &stray9, {}, false},
        {"never held, another picked", 9, &stray10, {}, true},
    };
    m_log.Clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pPickMonster = c.pick;
        EXPECT_EQ(Handle(SC_MONSTER_DISAPPEAR, Fields().Word(c.id)), c.calls);
        EXPECT_EQ(g_pPickMonster, c.pickKept ? c.pick : nullptr);
        EXPECT_EQ(Held(c.id), nullptr);
    }
    g_pPickMonster = nullptr;
    EXPECT_EQ(View().m_monsters.Count(), 0u);
    EXPECT_EQ(Texts(MONSTER_SOURCE), (std::vector<std::string>{"pMonster", "pMonster", "pMonster"}));
}

TEST_F(MonsterViewTest, EachMoveEndsTheWalkUnderWayThenWalksToTheNextCellsMiddleOnTheGround) {
    Appears(Appear());
    m_log.Clear();
    ExpectHandled({
        {SC_MONSTER_MOVE, Move(7, 11, 20),
         {"m7.SetPosition({10,20,0})",
          "m7.MoveTo({11.5,20.5,3})"}},
        // The monster jumps to the end of the first move before it walks on.
        {SC_MONSTER_MOVE, Move(7, 12, 21),
         {
          "m7.SetPosition({11.5,20.5,3})", "m7.MoveTo({12.5,21.5,3})"}},
        {SC_MONSTER_MOVE, Move(7, -1, 0),
         {
          "m7.SetPosition({12.5,21.5,3})", "m7.MoveTo({-0.5,0.5,3})"}},
        // An id the World does not hold changes nothing.
        {SC_MONSTER_MOVE, Move(8, 1, 1), {}},
    });
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{});
}

TEST_F(MonsterViewTest, TheBattleFlagChoosesTheMotionGroupAndAnyNonzeroFlagIsTheBattleGroup) {
    Appears(Appear());
    m_log.Clear();
    ExpectHandled({
        {SC_MONSTER_BATTLE, Battle(7, 0), {"m7.SetMotionGroup(1)"}},
        {SC_MONSTER_BATTLE, Battle(7, 1), {"m7.SetMotionGroup(0)"}},
        {SC_MONSTER_BATTLE, Battle(7, 2), {"m7.SetMotionGroup(0)"}},
        {SC_MONSTER_BATTLE, Battle(7, 255), {"m7.SetMotionGroup(0)"}},
        {SC_MONSTER_BATTLE, Battle(8, 1), {}},
    });
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{});
}

TEST_F(MonsterViewTest, SpeechGoesOverTheEntitiesInOrderAndAMissingEntityEndsTheMessage) {
    RecordingFuncEntity well(support::Calls(), "e5.");
    RecordingFuncEntity statue(support::Calls(), "e6.");
    View().m_entities = {{5, &well}, {6, &statue}};
    struct Case {
        const char* name;
        Fields fields;
        std::vector<std::string> calls;
        int missing;  // "Not Found The Entity" lines
    };
    const Case cases[] = {
        {"both",
         Speech(5, "Drink", 6, "Look at me"),
         {"e5.Say(Drink)", "e6.Say(Look at me)"},
         0},
        {"the same entity twice",
         Speech(6, "one", 6, "two"),
         {"e6.Say(one)", "e6.Say(two)"},
         0},
        {"first id 0", Speech(0, "skipped", 6, "shown"), {"e6.Say(shown)"}, 0},
        {"first id negative", Speech(0x80000000, "skipped", 5, "shown"), {"e5.Say(shown)"}, 0},
        {"second id negative", Speech(5, "shown", 0xFFFFFFFF, "skipped"), {"e5.Say(shown)"}, 0},
        {"both ids 0", Speech(0, "a", 0, "b"), {}, 0},
        {"empty texts", Speech(5, "", 6, ""), {"e5.Say()", "e6.Say()"}, 0},
        {"first missing: no balloon at all", Speech(9, "lost", 6, "lost too"), {}, 1},
        {"second missing", Speech(5, "shown", 9, "lost"), {"e5.Say(shown)"}, 1},
    };
    int missing = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Handle(SC_ENTITY_SPEECH, c.fields), c.calls);
        missing += c.missing;
        EXPECT_EQ(Count("!\"Not Found The Entity\"", SPEECH_SOURCE), missing);
    }
    EXPECT_EQ(static_cast<int>(Texts(SPEECH_SOURCE).size()), missing);
    View().m_entities.clear();
}

TEST_F(MonsterViewTest, AnOverlongSpeechIsCutToItsRoomAndThePairBehindItStillReads) {
    RecordingFuncEntity well(support::Calls(), "e5.");
    RecordingFuncEntity statue(support::Calls(), "e6.");
    View().m_entities = {{5, &well}, {6, &statue}};
    const std::string text(300, 's');
    EXPECT_EQ(Handle(SC_ENTITY_SPEECH, Speech(5, text, 6, "after")),
              (std::vector<std::string>{"e5.Say(" + text.substr(0, 255) + ")",
                                        "e6.Say(after)"}));
    EXPECT_EQ(Count("iLen < nRoom", MESSAGE_SOURCE), 1);
    // A zero byte inside the text ends the balloon there.
    EXPECT_EQ(Handle(SC_ENTITY_SPEECH, Speech(5, std::string("Ab\0cd", 5), 0, "")),
              (std::vector<std::string>{"e5.Say(Ab)"}));
    View().m_entities.clear();
}

TEST_F(MonsterViewTest, TheDiscardedMessageIsReadAndChangesNothing) {
    Appears(Appear());
    g_pPickMonster = Held(7);
    m_log.Clear();
    const Fields fields =
        Fields().Dword(1).String("one").Dword(0xFFFFFFFF).String(std::string(400, 'x')).Dword(3).String("three");
    EXPECT_EQ(Handle(SC_IGNORED_222, fields), std::vector<std::string>{});
    EXPECT_EQ(g_pPickMonster, Held(7));
    EXPECT_EQ(View().m_monsters.Count(), 1u);
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{});
    EXPECT_EQ(Count("0", PACKET_SOURCE), 0);  // not the handler of unknown types
    g_pPickMonster = nullptr;
}

TEST_F(MonsterViewTest, EveryShortenedMessageIsLoggedByItsReaderAndHandledWithoutHarm) {
    RecordingFuncEntity well(support::Calls(), "e5.");
    View().m_entities = {{5, &well}};
    const std::vector<WholeMessage> messages = {
        {SC_MONSTER_APPEAR, Appear().ToFields().Bytes()},
        {SC_MONSTER_DISAPPEAR, Fields().Word(7).Bytes()},
        {SC_MONSTER_MOVE, Move(7, 5, 6).Bytes()},
        {SC_MONSTER_BATTLE, Battle(7, 1).Bytes()},
        {SC_MONSTER_APPEAR2, Appear2().ToFields().Bytes()},
        {SC_ENTITY_SPEECH, Speech(5, "Drink", 5, "again").Bytes()},
        {SC_IGNORED_222, Fields().Dword(1).String("a").Dword(2).String("b").Dword(3).String("c").Bytes()},
    };
    const auto keepMonster = [this] {
        if (!Held(7)) Appears(Appear());
    };
    ExpectCutMessagesLogged(*Game(), messages, keepMonster, [this] { return ReaderLines(); });
    View().m_entities.clear();
}

TEST_F(MonsterViewTest, AnAppearWithoutItsUnusedLastByteStillMakesTheMonster) {
    std::vector<uint8_t> fields = With<Appear>([](Appear& a) { a.id = 33; }).ToFields().Bytes();
    fields.pop_back();
    EXPECT_EQ(Deliver(SC_MONSTER_APPEAR, fields), Made(33, {"SetHP(80,100)"}));
    ASSERT_NE(Held(33), nullptr);
    EXPECT_EQ(Held(33)->m_Info.wType, 301);
    // The cipher's padding gives the missing byte.
    EXPECT_EQ(ReaderLines(), 0);
    // Cut after the id, the monster is made of zeros.
    EXPECT_EQ(Deliver(SC_MONSTER_APPEAR, Fields().Word(34).Bytes()), Made(34, {"SetHP(0,0)"}));
    ASSERT_NE(Held(34), nullptr);
    EXPECT_EQ(Held(34)->m_Info.wType, 0);
    EXPECT_EQ(Held(34)->m_Info.x, 0);
}

TEST_F(MonsterViewTest, CellsFarOffTheGridArePassedOnAsTheyCome) {
    struct Case {
        int x, y;
    };
    const Case cases[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}, {-1, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Appears(With<Appear>([&](Appear& a) { a.x = c.x, a.y = c.y; }));
        ASSERT_NE(Held(7), nullptr);
        EXPECT_EQ(Held(7)->m_Info.x, c.x);
        EXPECT_EQ(Held(7)->m_Info.y, c.y);
        Handle(SC_MONSTER_MOVE, Move(7, c.y, c.x));
        EXPECT_EQ(Held(7)->m_vDestination.x, static_cast<float>(c.y) + 0.5f);
        EXPECT_EQ(Held(7)->m_vDestination.y, static_cast<float>(c.x) + 0.5f);
        Handle(SC_MONSTER_APPEAR2, With<Appear2>([&](Appear2& a) { a.x = c.y, a.y = c.x; }).ToFields());
        ASSERT_NE(Held(7), nullptr);
        EXPECT_EQ(Held(7)->m_Info.x, c.y);
        EXPECT_EQ(Held(7)->m_Info.y, c.x);
        Handle(SC_MONSTER_DISAPPEAR, Fields().Word(7));
        EXPECT_EQ(Held(7), nullptr);
    }
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{});
}

namespace {

// A monster of the World package's making, for tests with the real World: it keeps its id, record,
// facing, hit points and motion group, and where it was last sent.
class RecordMonster : public StubICreature {
public:
    explicit RecordMonster(int type) : m_nType(type) { _ComponentReference(this); }
    BOOL Init(World*, DWORD id, const void* record) override {
        m_dwID = id;
        if (record && m_nType == CREATURE_MONSTER) m_Info = *static_cast<const MonsterCreateInfo*>(record);
        m_vDestination = Vector3(static_cast<float>(m_Info.x), static_cast<float>(m_Info.y), 0.0f);
        return 1;
    }
    BOOL Update(DWORD) override { return 1; }  // 0 would ask the World to remove it
    DWORD GetId() override { return m_dwID; }
    int GetType() override { return m_nType; }
    Vector3 GetPosition() override { return m_vDestination; }
    Vector3 GetDestination() override { return m_vDestination; }
    void SetPosition(const Vector3* position) override { m_vDestination = *position; }
    void MoveTo(const Vector3* position) override { m_vDestination = *position; }
    void Rotate(int degrees) override { m_nFacing = degrees; }
    void SetHP(int hp, int maxHp) override { m_nHP = hp, m_nMaxHP = maxHp; }
    void SetMotionGroup(BOOL group0) override { m_bGroup0 = group0; }

    const int m_nType;
    DWORD m_dwID = 0;
    MonsterCreateInfo m_Info;
    Vector3 m_vDestination;
    int m_nFacing = 0, m_nHP = 0, m_nMaxHP = 0;
    BOOL m_bGroup0 = 1;
};
using RecordMonsterKinds = support::TestCreatureKinds<RecordMonster>;

using MonsterViewPackageTest = GameFixture;

}  // namespace

TEST_F(MonsterViewPackageTest, TheWorldPackageHoldsWhatTheMessagesMakeMoveTurnAndRemove) {
    support::PackageScope worldPackage("World");
    ASSERT_TRUE(worldPackage.Loaded());
    AddComponent(RecordMonsterKinds::list);
    ASSERT_NE(MakeGame(), nullptr);
    World* pWorld = Game()->GetWorld();
    ASSERT_NE(pWorld, nullptr);

    Handle(SC_MONSTER_APPEAR, With<Appear>([](Appear& a) { a.battle = 1; }).ToFields());
    ICreature* pFirst = pWorld->FindMonster(7);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(RecordMonsterKinds::As(pFirst)->m_Info.wType, 301);
    EXPECT_EQ(RecordMonsterKinds::As(pFirst)->m_nHP, 80);
    Handle(SC_MONSTER_MOVE, Move(7, 11, 20));
    EXPECT_EQ(RecordMonsterKinds::As(pFirst)->m_vDestination.x, 11.5f);
    Handle(SC_MONSTER_BATTLE, Battle(7, 0));
    EXPECT_EQ(RecordMonsterKinds::As(pFirst)->m_bGroup0, 1);

    // The second form replaces it; a pick on the old monster goes with it.
    g_pPickMonster = pFirst;
    Handle(SC_MONSTER_APPEAR2, With<Appear2>([](Appear2& a) { a.x = INT_MAX, a.y = INT_MIN, a.facing = 45; }).ToFields());
    EXPECT_EQ(g_pPickMonster, nullptr);
    ICreature* pSecond = pWorld->FindMonster(7);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(RecordMonsterKinds::As(pSecond)->m_Info.x, INT_MAX);
    EXPECT_EQ(RecordMonsterKinds::As(pSecond)->m_nFacing, 45);
    EXPECT_GT(RecordMonsterKinds::As(pSecond)->m_Info.btSpeed, 0);
    EXPECT_EQ(pWorld->GetCreatureCount(), 1);
    Handle(SC_MONSTER_MOVE, Move(7, INT_MIN, INT_MAX));

    // No zone, so no function entity: the speech is logged and shows nothing.
    Handle(SC_ENTITY_SPEECH, Speech(1, "hello", 2, "there"));
    EXPECT_EQ(Count("!\"Not Found The Entity\"", SPEECH_SOURCE), 1);

    Handle(SC_MONSTER_DISAPPEAR, Fields().Word(7));
    EXPECT_EQ(pWorld->FindMonster(7), nullptr);
    EXPECT_EQ(pWorld->GetCreatureCount(), 0);
    Handle(SC_MONSTER_DISAPPEAR, Fields().Word(7));
    EXPECT_EQ(Count("pMonster", MONSTER_SOURCE), 1);

    EndGame();
    RemoveComponent(RecordMonsterKinds::list);
}
