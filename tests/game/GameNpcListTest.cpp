// The world clock reaches the World only in outdoor zones of the first kind; the NPC list fills the list
// window and opens it; the NPC links go to the NPCs the World holds (by id, logged) and the mini-map
// markers are built again after every link message; the id states keep the first state of an id while
// the GUI hears every one; the other values go to the GUI and the World unchanged. Counts larger than
// their message stop at the message's end.
#include "GameInstalledTownFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "World.h"
#include "WorldTown.h"

using namespace game_test;

namespace {

// An NPC that keeps the links it is given, so that the markers see them.
class LinkNpc : public TestCreature {
public:
    using TestCreature::TestCreature;
    void SetNpcLink(WORD wLink0, WORD wLink1, BYTE btLink2, BYTE btLink3) override {
        RecordingICreature::SetNpcLink(wLink0, wLink1, btLink2, btLink3);
        m_wLink0 = wLink0;
        m_wLink1 = wLink1;
        m_btLink2 = btLink2;
        m_btLink3 = btLink3;
    }
};

// The plain World holding the NPCs a test gives it, asked by index as the World is.
class NpcWorld : public FakeWorld {
public:
    ICreature* GetNpc(int index) override {
        RecordingWorld::GetNpc(index);
        return index >= 0 && index < static_cast<int>(m_vecNpcs.size()) ? m_vecNpcs[index] : nullptr;
    }
    std::vector<ICreature*> m_vecNpcs;
};

NpcWorld* g_pNpcWorld = nullptr;
IComponent* MakeNpcWorld() { return g_pNpcWorld = new NpcWorld; }
const ComponentInfo g_aNpcWorld[] = {{"World", MakeNpcWorld}, {nullptr, nullptr}};

Fields Link(DWORD npc, WORD link1, WORD link2, BYTE linkByte, BYTE kind) {
    return Fields().Dword(npc).Word(link1).Word(link2).Byte(linkByte).Byte(kind);
}
// SC_NPC_LINK: the count, then the entries.
Fields Links(BYTE count, const std::vector<Fields>& entries) {
    Fields f;
    f.Byte(count);
    for (const Fields& e : entries) f.Raw(e.Bytes().data(), e.Bytes().size());
    return f;
}

class NpcListTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AddComponent(g_aNpcWorld);
        g_pOwnCreature = &m_player;
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pNpcWorld, nullptr);
        m_log.Ignore({"Update", "player.SetChasing"});
        m_log.Clear();
    }
    void TearDown() override {
        GameFixture::TearDown();
        RemoveComponent(g_aNpcWorld);
        g_pNpcWorld = nullptr;
    }

    // An NPC the World holds from now on, "n<id>.".
    LinkNpc& Npc(DWORD id, const Vector3& position) {
        m_npcs.push_back(std::make_unique<LinkNpc>("n" + std::to_string(id) + ".", id, position));
        g_pNpcWorld->m_vecNpcs.push_back(m_npcs.back().get());
        return *m_npcs.back();
    }
    std::vector<std::string> Deliver(WORD type, const std::vector<uint8_t>& fields) {
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), type, fields);
        return m_log.Since(mark);
    }

    TestCreature m_player{"player.", 1000, Vector3(10.0f, 20.0f, 0.0f)};
    std::vector<std::unique_ptr<LinkNpc>> m_npcs;
};

}  // namespace

TEST_F(NpcListTest, ValuesGoToTheGuiAndTheWorldUnchanged) {
    ExpectHandled({
        {SC_MY_INFO1, Fields().Dword(0xDEADBEEF), {"SetInfo1(3735928559)"}},
        {SC_MY_INFO2, Fields().Dword(12), {"SetInfo2(12)"}},
        // The World takes the byte first.
        {SC_OP_102, Fields().Dword(70000).Byte(4), {"world.SetValue(4,70000)"}},
        {SC_OP_108, Fields().Word(65535).Dword(9), {"HandleMessage108(65535,9)"}},
        {SC_OP_109, Fields().Word(300), {"HandleMessage109(300)"}},
        {SC_OP_115, Fields().Dword(5).Byte(200), {"HandleMessage115(5,200)"}},
        {SC_OP_262, Fields().Dword(6).Byte(7), {"HandleMessage115(6,7)"}},
        // Outdoors in a zone of the first kind: the scene starts that way.
        {SC_OP_64, Fields().Byte(18).Byte(30).Byte(0xE8).Byte(3).Byte(0).Byte(0), {"world.SetClock(18,30,1000)"}},
    });
}

TEST_F(NpcListTest, TheNpcListFillsTheWindowInOrderAndOpensItAlsoEmpty) {
    ExpectHandled({
        {SC_NPC_LIST,
         Fields().Byte(2).Dword(41).Byte(1).Byte(2).Byte(3).Dword(0xFFFFFFFF).Byte(255).Byte(0).Byte(9),
         {"AddNpcListItem(41,1,2,3)", "AddNpcListItem(4294967295,255,0,9)", "ShowNpcList(1)"}},
        {SC_NPC_LIST, Fields().Byte(0), {"ShowNpcList(1)"}},
    });
}

TEST_F(NpcListTest, AnIdKeepsItsFirstStateWhileTheGuiHearsEveryOne) {
    g_mapIDState.clear();
    ExpectHandled({
        {SC_ID_STATE_LIST, Fields().Word(2).Word(7).Byte(1).Word(9).Byte(2), {"SetIDState(7,1)", "SetIDState(9,2)"}},
        {SC_ID_STATE_LIST, Fields().Word(2).Word(7).Byte(3).Word(11).Byte(4), {"SetIDState(7,3)", "SetIDState(11,4)"}},
        {SC_ID_STATE_LIST, Fields().Word(0), {}},
    });
    EXPECT_EQ(g_mapIDState, (std::map<WORD, BYTE>{{7, 1}, {9, 2}, {11, 4}}));
    g_mapIDState.clear();
}

TEST_F(NpcListTest, LinksGoToTheNpcsByIdAndTheMarkersAreBuiltAgain) {
    Npc(1, Vector3(246.5f, 246.5f, 0.0f));
    Npc(2, Vector3(257.5f, 244.5f, 0.0f));
    Npc(3, Vector3(244.5f, 284.5f, 0.0f));
    const std::vector<std::string> calls =
        Handle(SC_NPC_LINK, Links(3, {Link(2, 5, 6, 1, 2), Link(99, 7, 8, 0, 1), Link(3, 0, 0, 4, 6)}));
    EXPECT_EQ(calls, (std::vector<std::string>{
                         // The unknown one is left out.
                         "n2.SetNpcLink(5,6,1,2)", "n3.SetNpcLink(0,0,4,6)",
                         // The markers: the NPCs with a first link or a link byte.
                         "AddMapMarker(257,244)", "AddMapMarker(244,284)"}));
    EXPECT_EQ(Count("NPC Link 2, 5, 1"), 1);
    EXPECT_EQ(Count("NPC Link 99, 7, 0"), 1);
    EXPECT_EQ(Count("NPC Link 3, 0, 4"), 1);
    EXPECT_EQ(Count("Link Failed"), 1);

    // A link message without entries only builds the markers again.
    m_log.Clear();
    EXPECT_EQ(Handle(SC_NPC_LINK, Links(0, {})),
              (std::vector<std::string>{"AddMapMarker(257,244)",
                                        "AddMapMarker(244,284)"}));
}

TEST_F(NpcListTest, ALinkForAWorldWithoutNpcsIsLoggedAndSetsNothing) {
    EXPECT_EQ(Handle(SC_NPC_LINK, Links(1, {Link(0x80000001u, 65535, 2, 255, 6)})),
              (std::vector<std::string>{}));
    // The id as the server's signed number.
    EXPECT_EQ(Count("NPC Link -2147483647, 65535, 255"), 1);
    EXPECT_EQ(Count("Link Failed"), 1);
}

TEST_F(NpcListTest, CountsLargerThanTheMessageStopAtItsEnd) {
    Npc(1, Vector3(1.0f, 2.0f, 0.0f));
    struct Case {
        WORD type;
        std::vector<uint8_t> fields;
        std::vector<std::string> calls;
        const char* logged;
    };
    const Case cases[] = {
        {SC_NPC_LIST, {255, 41, 0, 0, 0, 1, 2, 3}, {"AddNpcListItem(41,1,2,3)", "ShowNpcList(1)"}, "NPC list ends after 1 of 255 entries"},
        // The frame's padding holds three entries of zeros.
        {SC_ID_STATE_LIST, {0xFF, 0xFF, 7, 0, 1}, {"SetIDState(7,1)", "SetIDState(0,0)", "SetIDState(0,0)", "SetIDState(0,0)"},
         "Id state list ends after 4 of 65535 entries"},
        {SC_NPC_LINK,
         {200, 1, 0, 0, 0, 5, 0, 6, 0, 1, 2},
         {"n1.SetNpcLink(5,6,1,2)", "AddMapMarker(1,2)"},
         "NPC link list ends after 1 of 200 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Deliver(c.type, c.fields), c.calls);
        EXPECT_EQ(Count(c.logged), 1);
    }
    g_mapIDState.clear();
}

TEST_F(NpcListTest, MessagesCutShortAreLoggedAndTakenSafely) {
    // Every field cut is logged by the readers; lists that end on an entry stop there (tested above).
    Npc(1, Vector3(1.0f, 2.0f, 0.0f));
    ExpectCutMessagesLogged(*Game(),
                            {{SC_OP_64, Fields().Byte(6).Byte(5).Dword(250).Bytes()},
                             {SC_MY_INFO1, Fields().Dword(1).Bytes()},
                             {SC_OP_102, Fields().Dword(1).Byte(2).Bytes()},
                             {SC_OP_108, Fields().Word(1).Dword(2).Bytes()},
                             {SC_OP_109, Fields().Word(1).Bytes()},
                             {SC_OP_115, Fields().Dword(1).Byte(2).Bytes()},
                             {SC_OP_262, Fields().Dword(1).Byte(2).Bytes()},
                             {SC_MY_INFO2, Fields().Dword(1).Bytes()}},
                            [] {}, [this] { return static_cast<int>(Texts(MESSAGE_SOURCE).size()); });
    g_mapIDState.clear();
}

namespace {

// The scene in a zone entered by the server's word, for the clock.
class NpcClockTest : public ZoneFixture {
protected:
    // The clock calls the World got from one SC_OP_64 in that zone (the frame's own steps left out).
    std::vector<std::string> ClockIn(WORD wMapID, BYTE btKind) {
        Enter(wMapID, btKind);
        m_log.Clear();
        Handle(SC_OP_64, Fields().Byte(6).Byte(5).Dword(250));
        return m_log.Starting("world.SetClock(");
    }
};

}  // namespace

TEST_F(NpcClockTest, TheClockReachesOnlyOutdoorZonesOfTheFirstKind) {
    EXPECT_EQ(ClockIn(12, 0), (std::vector<std::string>{"world.SetClock(6,5,250)"}));
    EXPECT_EQ(ClockIn(13, 1), (std::vector<std::string>{}));
    EXPECT_EQ(ClockIn(14, 2), (std::vector<std::string>{}));
    EXPECT_EQ(ClockIn(15, 3), (std::vector<std::string>{}));
    EXPECT_EQ(ClockIn(12, 0), (std::vector<std::string>{"world.SetClock(6,5,250)"}));
}

namespace {

// A creature of the World package's making that stands where its record puts it (NPCs where the zone
// places them) and keeps the NPC links it is given.
class TownCreature : public StagedCreature {
public:
    using StagedCreature::StagedCreature;
    void SetNpcLink(WORD wLink0, WORD wLink1, BYTE btLink2, BYTE btLink3) override {
        m_awLink[0] = wLink0;
        m_awLink[1] = wLink1;
        m_abtLink[0] = btLink2;
        m_abtLink[1] = btLink3;
    }
    void GetNpcLink(WORD* pLink0, WORD* pLink1, BYTE* pLink2, BYTE* pLink3) override {
        *pLink0 = m_awLink[0];
        *pLink1 = m_awLink[1];
        *pLink2 = m_abtLink[0];
        *pLink3 = m_abtLink[1];
    }

protected:
    void PlaceNpc(const NpcCreateInfo& npc) override { m_vPosition = Vector3(npc.x, npc.y, npc.z); }

private:
    WORD m_awLink[2] = {};
    BYTE m_abtLink[2] = {};
};

// The game scene over the real World in the installation's town, which places the zone's NPCs.
class InstalledTownNpcTest : public InstalledTownFixture<TownCreature> {};

}  // namespace

TEST_F(InstalledTownNpcTest, TheTestServersLinksReachTheTownsNpcsAndMarkThoseWithAService) {
    Entry town;
    town.wMapID = 1;
    town.nX = 250;
    town.nY = 240;
    Enter(town);
    ASSERT_EQ(Game()->IsMapLoaded(), 1);
    testserver::WorldOptions options;
    options.zoneFile = support::StageFolder() + "/Map/land0001.map";
    const std::vector<uint32_t> npcs = testserver::ZoneNpcIds(options);
    ASSERT_EQ(npcs.size(), 3u);
    const testserver::TownOptions linked;

    m_log.Clear();
    Handle(SC_NPC_LINK, testserver::NpcLinkFields(testserver::TownNpcLinks(npcs, linked)));
    // The zone's first two NPCs offer a service; the third has only a second link.
    EXPECT_EQ(m_log.Starting("AddMapMarker("), (std::vector<std::string>{"AddMapMarker(246,246)", "AddMapMarker(257,244)"}));
    World* pWorld = Game()->GetWorld();
    for (size_t i = 0; i < npcs.size(); ++i) {
        ICreature* pNpc = pWorld->GetNpc(static_cast<int>(i));
        ASSERT_NE(pNpc, nullptr);
        ASSERT_EQ(pNpc->GetId(), npcs[i]);
        WORD w1 = 0, w2 = 0;
        BYTE b1 = 0, b2 = 0;
        pNpc->GetNpcLink(&w1, &w2, &b1, &b2);
        EXPECT_EQ(w1, linked.links[i].link1) << i;
        EXPECT_EQ(w2, linked.links[i].link2) << i;
        EXPECT_EQ(b1, linked.links[i].linkByte) << i;
        EXPECT_EQ(b2, linked.links[i].function) << i;
    }
    EXPECT_EQ(Count("Link Failed"), 0);

    // The server's NPC list reaches the list window whole.
    m_log.Clear();
    Handle(SC_NPC_LIST, testserver::NpcListFields(testserver::TownNpcList(npcs, linked)));
    EXPECT_EQ(m_log.Starting("AddNpcListItem("),
              (std::vector<std::string>{"AddNpcListItem(1,1,5,0)", "AddNpcListItem(2,2,0,0)", "AddNpcListItem(3,0,0,7)"}));
    EXPECT_EQ(m_log.Count("ShowNpcList(1)"), 1);
}
