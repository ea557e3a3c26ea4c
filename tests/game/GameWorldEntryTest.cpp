// Entering the world: the outdoor and indoor loads by map kind, the own character placed and dressed,
// the answer to the server, failed loads, zone changes between outdoor and indoor zones, and the
// messages the game keeps without effect.
#include <algorithm>

#include "GameInstalledTownFixture.h"

#include "support/Folders.h"

using namespace game_test;

namespace {

// Compared with everything the server has received, so an equal result also proves that the entry
// sent one answer and nothing besides it.
const std::vector<uint8_t> MAP_LOADED = {4, 0, 6, 0};
// 맵 로드 실패, Indoor Map Load 실패, 선택유지 관리자 생성 실패, 삭제처리
const std::string MAP_LOAD_FAILED = "!\"\xb8\xca \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\"";
// The Korean text is written as bytes of its legacy code page, so the comparison does not depend
// on the encoding this source is saved or compiled in. The exclamation mark and the quotes belong
// to the logged text.
const std::string INDOOR_LOAD_FAILED = "!\"Indoor Map Load \xbd\xc7\xc6\xd0\"";
const std::string MARKER_FAILED =
    "!\"\xbc\xb1\xc5\xc3\xc0\xaf\xc1\xf6 \xb0\xfc\xb8\xae\xc0\xda \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0\"";
const std::string WITHDRAWN = "!\"\xbb\xe8\xc1\xa6\xc3\xb3\xb8\xae\"";
constexpr char WORLD_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";

// Runs zone entries against the recording World and reads the result from the shared log, the Game
// and the globals. SetPicks fills every pointer to something under the mouse before an entry, and
// NoPicks tells afterwards whether the entry dropped them all.
class GameWorldEntryTest : public ZoneFixture {
protected:
    void SetUp() override {
        ZoneFixture::SetUp();
    }
    // The log lines of the World double that start with the operation.
    std::vector<std::string> WorldCalls(const std::string& operation) const {
        return m_log.Starting("world." + operation + "(");
    }
    // Points every pick at something, so that a test sees which ones an entry clears.
    void SetPicks() {
        g_pPickCharacter = g_pPickMonster = g_pPickNPC = &m_stranger;
        // NoPicks compares these pointers with null and nothing more, so any non-null address will
        // do. The object behind them is neither a GroundItem nor a FuncEntity, so a test must not
        // read through them.
        g_pPickItem = reinterpret_cast<GroundItem*>(&m_stranger);
        g_pFuncEntity = reinterpret_cast<FuncEntity*>(&m_stranger);
        CGameTestAccess::SetPickDoor(*Game(), &m_door);
    }
    // One pick left over is enough to make this false. A new kind of pick has to be added both
    // here and in SetPicks, or an entry that keeps it goes unnoticed.
    bool NoPicks() const {
        return !g_pPickCharacter && !g_pPickMonster && !g_pPickNPC && !g_pPickItem && !g_pFuncEntity &&
               !Game()->GetPickDoor();
    }

    support::StandInCreature m_stranger{7};
    RecordingDoor m_door;
};

}  // namespace

// Follows one complete outdoor entry: the order of its steps, the record given to the World, the
// state of the Game and the answer. The tests below vary single parts of this path.
TEST_F(GameWorldEntryTest, AnOutdoorEntryLoadsTheMapPlacesThePlayerAndAnswersOnce) {
    Entry e;
    e.wMapID = 12;
    e.nX = 40;
    e.nY = 50;
    e.btLayer = 1;
    // A target left from before the entry. Both values are non-zero, so the zeros expected at the
    // end show that the entry cleared them.
    g_btTargetType = 1;
    g_dwTargetID = 7;
    // Drops what the setup logged, so that the indices and counts below belong to this entry
    // alone.
    m_log.Clear();
    Enter(e);

    // In the order of the zone steps.
    const std::vector<std::string> order = {
        "world.SetMapId(12)",      "music.Stop()",          "music.Reset()",
        "world.SetOption(0)",      "SetPlayerAlive(1)",     "ShowDialog(DLG_DEATH,0,0)",
        "world.SetMapKind(0)",     "world.LoadMap(land0012,0)", "world.LoadLight(Light.txt)",
        "camera.SetWorld(ptr)",    "SetMapID(12)",          "music.Play(1,12)",
        "music.Play(3,12)",        "camera.SetMode(1)",     "camera.SetAngle(90)",
        "SetMiniMap(12)",          "world.CreateCharacter(1000,ptr)",
        "camera.ResetView({40.5,50.5,1})", "camera.SetTarget({40.5,50.5,1})",
        "items.SetKind(0)"};
    // Each line must be in the log and stand no earlier than the one before it. Other lines may
    // lie between them, so a step can be added to the entry without breaking this check. A
    // negative index means that the line is missing.
    int last = 0;
    for (const std::string& line : order) {
        SCOPED_TRACE(line);
        const int index = m_log.Index(line);
        ASSERT_GE(index, 0);
        EXPECT_GE(index, last);
        last = index;
    }
    // The loop above would also accept a line logged twice, so the number of loads is checked
    // apart from the order.
    EXPECT_EQ(WorldCalls("LoadMap").size(), 1u);
    EXPECT_TRUE(WorldCalls("Clear").empty());
    EXPECT_EQ(m_log.Count("music.Stop()"), 2);
    // The record keeps the whole numbers 40 and 50 of the message, while the camera gets 40.5 and
    // 50.5, half a unit further on each axis.
    EXPECT_EQ(g_pZoneWorld->m_record.nX, 40);
    EXPECT_EQ(g_pZoneWorld->m_record.nY, 50);
    EXPECT_EQ(g_pZoneWorld->m_record.btLayer, 1);

    EXPECT_EQ(Game()->IsMapLoaded(), 1);
    EXPECT_EQ(Game()->GetMapID(), 12);
    EXPECT_EQ(CGameTestAccess::IsIndoor(*Game()), 0);
    ASSERT_NE(Game()->GetPlayer(), nullptr);
    // The global and the Game's own pointer have to name the same creature, since other code may
    // read either.
    EXPECT_EQ(g_pPlayer, Game()->GetPlayer());
    EXPECT_NE(g_pSelectCreature, nullptr);
    EXPECT_EQ(g_btTargetType, 0);
    EXPECT_EQ(g_dwTargetID, 0u);
    EXPECT_EQ(m_server->Received(), MAP_LOADED);
    EXPECT_TRUE(m_pClient->IsConnected());
}

// Enters map 7 once for each of the four map kinds. Kinds 0 and 1 use the outdoor loader, 2 and 3
// the indoor one with a different name prefix, and kind 0 alone keeps its mini-map and does
// without the indoor light.
TEST_F(GameWorldEntryTest, TheMapKindChoosesTheLoaderTheNameTheLightAndTheMiniMap) {
    struct Case {
        BYTE kind;
        const char* load;      // the World's load line
        const char* miniMap;   // the last mini-map line
        int indoor;
        bool terrainOff;       // outdoors under the indoor light
    };
    const Case cases[] = {
        {0, "world.LoadMap(land0007,0)", "SetMiniMap(7)", 0, false},
        {1, "world.LoadMap(land0007,0)", "SetMiniMap(0)", 0, true},
        {2, "world.LoadIndoorMap(bi_0007)", "SetMiniMap(0)", 1, false},
        {3, "world.LoadIndoorMap(ca_0007)", "SetMiniMap(0)", 1, false},
    };
    for (const Case& c : cases) {
        // A BYTE would be written to the trace as a character; the cast makes it a readable
        // number.
        SCOPED_TRACE(static_cast<int>(c.kind));
        // From a zone of another map, so that every entry loads.
        Enter(99, 0);
        // The entry into map 99 logs the same kinds of lines, so they are removed before the one
        // under test.
        m_log.Clear();
        Enter(7, c.kind);
        EXPECT_EQ(m_log.Count(c.load), 1);
        // The entry may set the mini-map more than once; the last call is the one that stays in
        // force.
        EXPECT_EQ(m_log.Starting("SetMiniMap(").back(), c.miniMap);
        EXPECT_EQ(CGameTestAccess::IsIndoor(*Game()), c.indoor);
        EXPECT_EQ(CGameTestAccess::MapKindOf(*Game()), c.kind);
        EXPECT_EQ(m_log.Count("world.SetMapKind(" + std::to_string(c.kind) + ")"), 1);
        EXPECT_EQ(m_log.Count("world.LoadLight(indoor.txt)"), c.kind == 0 ? 0 : 1);
        EXPECT_EQ(m_log.Count("terrain.SetEnabled(0)"), c.terrainOff ? 1 : 0);
        EXPECT_EQ(Game()->IsMapLoaded(), 1);
        EXPECT_NE(Game()->GetPlayer(), nullptr);
        // An indoor zone keeps the music and the last outdoor map.
        EXPECT_EQ(m_log.Count("music.Stop()"), c.indoor ? 0 : 2);
        // GetMapID follows outdoor entries alone: after map 99, entering map 7 with kind 2 still
        // gives 99, while kind 1 gives 7.
        EXPECT_EQ(Game()->GetMapID(), c.indoor ? 99 : 7);
    }
    EXPECT_EQ(Count(MAP_LOAD_FAILED), 0);
    EXPECT_TRUE(m_pClient->IsConnected());
}

// Takes the first value above the known kinds and the largest a BYTE holds. Such a kind counts as
// indoor, and unlike a failed outdoor load it does not stop the rest of the entry.
TEST_F(GameWorldEntryTest, AnUnknownIndoorKindLoadsNothingClosesTheConnectionAndStillPlacesThePlayer) {
    for (BYTE kind : {BYTE{4}, BYTE{255}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The failure in the first round closes the connection, so each round needs a new one
        // before its message can arrive.
        ASSERT_TRUE(m_server->Reconnect());
        m_log.Clear();
        Enter(7, kind);
        EXPECT_TRUE(WorldCalls("LoadMap").empty());
        EXPECT_TRUE(WorldCalls("LoadIndoorMap").empty());
        EXPECT_TRUE(WorldCalls("Clear").empty());
        EXPECT_FALSE(m_pClient->IsConnected());
        EXPECT_EQ(m_log.Count("world.CreateCharacter(1000,ptr)"), 1);
        EXPECT_EQ(m_log.Starting("SetMiniMap(").back(), "SetMiniMap(0)");
        EXPECT_EQ(Game()->IsMapLoaded(), 1);
        EXPECT_EQ(CGameTestAccess::IsIndoor(*Game()), 1);
    }
    // The count runs over both rounds, with one line for each kind.
    EXPECT_EQ(Count(INDOOR_LOAD_FAILED, WORLD_SOURCE), 2);
}

// A failed outdoor load ends the entry at once: no light, no player, no mini-map. It also has to
// forget the map loaded before, which the second half proves by going back to it.
TEST_F(GameWorldEntryTest, AFailedOutdoorLoadClosesTheConnectionAndEndsTheEntry) {
    Enter(3, 0);
    // The result stays 0 for later loads as well, until it is set back to 1 further down.
    g_pZoneWorld->Returns("LoadMap", 0);
    gs_mapBoundBoxModel.Enter("bound", nullptr);  // as the characters of the last zone left it
    m_log.Clear();
    Enter(12, 0);
    EXPECT_TRUE(gs_mapBoundBoxModel.empty());
    // The same text is logged once from each of two sources, so the source has to be given to tell
    // the two lines apart.
    EXPECT_EQ(Count(MAP_LOAD_FAILED, GAME_SOURCE), 1);
    EXPECT_EQ(Count(MAP_LOAD_FAILED, WORLD_SOURCE), 1);
    EXPECT_FALSE(m_pClient->IsConnected());
    EXPECT_EQ(Game()->IsMapLoaded(), 0);
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
    EXPECT_EQ(g_pPlayer, nullptr);
    EXPECT_EQ(g_pSelectCreature, nullptr);
    // These three absences show where the entry stopped: nothing that follows the load was done.
    EXPECT_TRUE(WorldCalls("CreateCharacter").empty());
    EXPECT_TRUE(WorldCalls("LoadLight").empty());
    EXPECT_TRUE(m_log.Starting("SetMiniMap(").empty());

    // Back to the map that was loaded before: nothing counts as loaded, so it is loaded in full.
    ASSERT_TRUE(m_server->Reconnect());
    g_pZoneWorld->Returns("LoadMap", 1);
    m_log.Clear();
    Enter(3, 0);
    // The 0 marks a full load. Had map 3 still counted as loaded, the line would end in 1, as it
    // does when the same outdoor map is entered twice.
    EXPECT_EQ(m_log.Count("world.LoadMap(land0003,0)"), 1);
    EXPECT_NE(g_pSelectCreature, nullptr);
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
}

// The indoor counterpart of the failure above: the connection closes too, but the player is still
// placed and the map counts as loaded. The failed zone must not be remembered as the current one.
TEST_F(GameWorldEntryTest, AFailedIndoorLoadClosesTheConnectionButPlacesThePlayer) {
    g_pZoneWorld->Returns("LoadIndoorMap", 0);
    Enter(5, 2);
    // Unlike the outdoor failure, the two sources log different texts here.
    EXPECT_EQ(Count(MAP_LOAD_FAILED, GAME_SOURCE), 1);
    EXPECT_EQ(Count(INDOOR_LOAD_FAILED, WORLD_SOURCE), 1);
    EXPECT_FALSE(m_pClient->IsConnected());
    EXPECT_EQ(m_log.Count("world.CreateCharacter(1000,ptr)"), 1);
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
    EXPECT_EQ(CGameTestAccess::IsIndoor(*Game()), 1);

    // The zone that failed is not taken for the one loaded: the same entry again loads it.
    ASSERT_TRUE(m_server->Reconnect());
    g_pZoneWorld->Returns("LoadIndoorMap", 1);
    m_log.Clear();
    Enter(5, 2);
    // If the failed zone were remembered, this entry would take the shortcut for the same indoor
    // zone, a Clear without any load, and the player would stand in a zone that was never loaded.
    EXPECT_EQ(m_log.Count("world.LoadIndoorMap(bi_0005)"), 1);
    EXPECT_TRUE(WorldCalls("Clear").empty());
}

// The map itself loads here, but the World gives no effect for the marker. The entry then fails
// like a failed outdoor load, and the global marker pointer must be null, not left on the deleted
// object.
TEST_F(GameWorldEntryTest, AMarkerThatCannotBeMadeIsDeletedAndTheEntryFails) {
    g_pZoneWorld->m_bGivesEffect = false;
    Enter(12, 0);
    EXPECT_EQ(Count(MARKER_FAILED, GAME_SOURCE), 1);
    EXPECT_EQ(Count(MAP_LOAD_FAILED, WORLD_SOURCE), 1);
    EXPECT_EQ(g_pSelectCreature, nullptr);
    EXPECT_FALSE(m_pClient->IsConnected());
    EXPECT_EQ(Game()->IsMapLoaded(), 0);
}

TEST_F(GameWorldEntryTest, TheSameOutdoorMapAgainClearsTheWorldAndReloadsItsPlacesOnly) {
    Enter(12, 0);
    // Kept to prove that the second entry reuses this very object and does not make a new one.
    CSelectCreature* pMarker = g_pSelectCreature;
    // The target belongs to the zone being left, so the entry has to drop it although the marker
    // lives on.
    pMarker->SetTarget(&m_stranger, 1);
    m_log.Clear();
    Enter(12, 0);
    EXPECT_EQ(WorldCalls("LoadMap"), std::vector<std::string>{"world.LoadMap(land0012,1)"});
    // The two lines must be neighbours: the World is emptied directly before its places are loaded
    // again, with no other logged call between.
    EXPECT_EQ(m_log.Index("world.Clear()") + 1, m_log.Index("world.LoadMap(land0012,1)"));
    EXPECT_LT(m_log.Index("camera.SetAngle(90)"), m_log.Index("world.Clear()"));
    // The marker stays, without its target; the light and the settings stay; the music stays stopped.
    EXPECT_EQ(g_pSelectCreature, pMarker);
    EXPECT_EQ(pMarker->GetTarget(), nullptr);
    EXPECT_TRUE(WorldCalls("LoadLight").empty());
    EXPECT_TRUE(m_log.Starting("SetMapID(").empty());
    // One stop against the two of a full outdoor load.
    EXPECT_EQ(m_log.Count("music.Stop()"), 1);
    EXPECT_TRUE(m_log.Starting("music.Play(").empty());
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
    EXPECT_NE(Game()->GetPlayer(), nullptr);
}

TEST_F(GameWorldEntryTest, ZoneChangesTakeTheShortcutOnlyFromTheSameZone) {
    struct Step {
        WORD map;
        BYTE kind;
        const char* load;  // the one load line expected, or the Clear alone
    };
    // The steps form a chain, each judged against the one before it, so their order matters. The
    // shortcut needs the same id and the same kind as the zone just left. Outdoors it shows as a
    // load ending in 1, indoors as a Clear without a load. Map 12 of kind 2 is therefore loaded
    // again after map 5, though it was entered earlier.
    const Step steps[] = {
        {12, 0, "world.LoadMap(land0012,0)"},
        {12, 2, "world.LoadIndoorMap(bi_0012)"},
        {12, 2, "world.Clear()"},                      // the same indoor zone
        {12, 3, "world.LoadIndoorMap(ca_0012)"},       // the same id, another kind
        {5, 2, "world.LoadIndoorMap(bi_0005)"},
        {12, 2, "world.LoadIndoorMap(bi_0012)"},       // the last outdoor id, from another indoor zone
        {12, 0, "world.LoadMap(land0012,0)"},          // back outdoors: in full after an indoor zone
        {12, 1, "world.LoadMap(land0012,0)"},          // the same map of the other outdoor kind: in full
        {12, 1, "world.LoadMap(land0012,1)"},          // the same map and kind from outdoors
        {12, 0, "world.LoadMap(land0012,0)"},          // and back to the first kind: in full again
        {12, 2, "world.LoadIndoorMap(bi_0012)"},       // indoors again after an outdoor zone
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.map) + "/" + std::to_string(s.kind));
        // Set anew for every step, so that the shortcuts have to clear the picks as well as the
        // full loads.
        SetPicks();
        m_log.Clear();
        Enter(s.map, s.kind);
        std::vector<std::string> loads = WorldCalls("LoadMap");
        // The lines of both loaders go into one list, so comparing it with a single line also
        // rules out a call to the other loader.
        for (const std::string& line : WorldCalls("LoadIndoorMap")) loads.push_back(line);
        // Converted to a string so that the text is compared and not the pointers.
        if (std::string(s.load) == "world.Clear()") {
            EXPECT_TRUE(loads.empty());
            EXPECT_EQ(m_log.Count("world.Clear()"), 1);
        } else {
            EXPECT_EQ(loads, std::vector<std::string>{s.load});
        }
        // Every entry forgets what lay under the mouse and places the player.
        EXPECT_TRUE(NoPicks());
        EXPECT_NE(Game()->GetPlayer(), nullptr);
        EXPECT_EQ(Game()->IsMapLoaded(), 1);
    }
    // Back outdoors after the indoor zone, the indoor light and the terrain switch were undone by a full load.
    EXPECT_TRUE(m_pClient->IsConnected());
}

// Kinds 0 and 1 share the map file but not the light or the terrain, so a change of kind on the
// same map must not take the shortcut, in either direction.
TEST_F(GameWorldEntryTest, TheSameOutdoorMapOfTheOtherKindTakesItsOwnLightAndTerrain) {
    Enter(12, 0);
    m_log.Clear();
    Enter(12, 1);
    // The comparison fixes the order too: the indoor light comes second and replaces the ordinary
    // one. In the other order the dark kind would end up with daylight.
    EXPECT_EQ(WorldCalls("LoadLight"),
              (std::vector<std::string>{"world.LoadLight(Light.txt)", "world.LoadLight(indoor.txt)"}));
    EXPECT_EQ(m_log.Count("terrain.SetEnabled(0)"), 1);
    m_log.Clear();
    Enter(12, 0);
    // The dark kind's light and terrain switch are gone with a full load.
    EXPECT_EQ(WorldCalls("LoadMap"), std::vector<std::string>{"world.LoadMap(land0012,0)"});
    EXPECT_EQ(WorldCalls("LoadLight"), std::vector<std::string>{"world.LoadLight(Light.txt)"});
    EXPECT_EQ(m_log.Count("terrain.SetEnabled(0)"), 0);
}

TEST_F(GameWorldEntryTest, TheCastleWarIsStoredBeforeTheZoneLoadsSoThePlayerDressesByIt) {
    Entry e;
    e.btWarCastle = 1;
    // The two guilds get different values, so that an exchange of the two fields would show.
    e.dwWarGuild2 = 0x22222222;
    e.dwWarGuild1 = 0x11111111;
    m_log.Clear();
    Enter(e);
    EXPECT_EQ(g_bWarCastle, 1);
    EXPECT_EQ(g_dwWarGuild1, 0x11111111u);
    EXPECT_EQ(g_dwWarGuild2, 0x22222222u);
    // The World double notes these globals when the character is created. The checks above would
    // pass even if the war were stored after the load; these three would not.
    EXPECT_EQ(g_pZoneWorld->m_bWarCastleAtCreate, 1);
    EXPECT_EQ(g_pZoneWorld->m_dwWarGuild1AtCreate, 0x11111111u);
    EXPECT_EQ(g_pZoneWorld->m_dwWarGuild2AtCreate, 0x22222222u);
    // A castle-war zone plays its own track.
    EXPECT_EQ(m_log.Starting("music.Play("), std::vector<std::string>{"music.Play(0,5)"});
    // The globals outlive the test, so they are reset to keep a castle war out of the tests that
    // follow.
    g_bWarCastle = 0;
    g_dwWarGuild1 = g_dwWarGuild2 = 0;
}

// Gives each global its own value, enters once, and then compares the record given to the World
// and the block of GUI calls. A value that lands in the wrong field shows by its number.
TEST_F(GameWorldEntryTest, TheOwnCharactersRecordAndTheGuiComeFromItsGlobals) {
    g_strMyName = "Aldric";
    g_btMyKind = 1;
    g_awMyLook[0] = 21;
    g_awMyLook[1] = 22;
    g_btMySpeed = 33;
    g_wMyVehicle = 44;
    g_dwMyGuildID = 55;
    g_btMyJob = 3;
    DWORD hp[2] = {120, 200};
    // The global points at a local array from here on, so it has to be set back to null before the
    // test returns.
    g_pdwMyHP = hp;
    g_dwMyMP = 30;
    g_dwMyMaxMP = 90;
    for (int i = 0; i < 4; ++i) {
        g_aMyClassExp[i] = {static_cast<DWORD>(10 + i), static_cast<DWORD>(100 + i)};
        // The levels 1, 2, 3 and 4 add up to 10, the total expected in the two text controls and
        // in the progress bar.
        g_awMyClassLevel[i] = static_cast<WORD>(i + 1);
    }
    for (int i = 0; i < 3; ++i) g_awMyTypeValue[i] = static_cast<WORD>(70 + i);
    g_dwMyCha = 8;
    g_dwMyInfo1 = 9;
    g_dwMyInfo2 = 10;
    // The equipment positions in the order they are asked: 7, 3, 4, 8, 2, 1, 5, 9.
    for (WORD item : {107, 103, 104, 108, 102, 101, 105, 109}) m_services->gui.ReturnsOnce("GetEquippedItem", item);
    m_log.Clear();
    Enter(12, 0);

    const InfoCharacter& r = g_pZoneWorld->m_record;
    EXPECT_STREQ(r.szName, "Aldric");
    EXPECT_EQ(r.btKind, 1);
    EXPECT_EQ(r.wLook, 21);
    EXPECT_EQ(r.wFace, 22);
    // Each item number is 100 plus its equipment position, so the value names its origin: 107 in
    // wPart1 came from position 7. The answers are handed out in the order of the calls, so a
    // changed order of asking breaks these lines.
    EXPECT_EQ(r.wPart1, 107);
    EXPECT_EQ(r.wUpper, 103);
    EXPECT_EQ(r.wPart2, 104);
    EXPECT_EQ(r.wPart0, 108);
    EXPECT_EQ(r.wRangeWeapon, 102);
    EXPECT_EQ(r.wCloseWeapon, 101);
    EXPECT_EQ(r.wHelmet, 105);
    EXPECT_EQ(r.wShield, 109);
    EXPECT_EQ(r.btSpeed, 33);
    EXPECT_EQ(r.wVehicle, 44);
    EXPECT_EQ(r.dwGuildID, 55u);

    const std::vector<std::string> gui = {
        "SetPlayerAlive(1)", "SetPlayerPosition(40,50)", "SetPlayerName(Aldric)", "SetJob(3)",
        "SetHP(200,120)", "SetMP(90,30)", "SetClassExp(0,100,10,0)", "SetClassExp(1,101,11,0)",
        "SetClassExp(2,102,12,0)", "SetClassExp(3,103,13,0)", "SetTypeValue(0,70)", "SetTypeValue(1,71)",
        "SetTypeValue(2,72)", "SetControlNumber(TXT_CINFO_CHA,8,0)", "SetControlNumber(TXT_CINFO_SK1,1,0)",
        "SetControlNumber(TXT_CINFO_SK2,2,0)", "SetControlNumber(TXT_CINFO_SK3,3,0)",
        "SetControlNumber(TXT_CINFO_SK4,4,0)", "SetControlNumber(TXT_CINFO_TOTAL,10,0)",
        "SetControlNumber(TXT_TOT_TOTLEVEL,10,0)", "SetProgress(PRO_CINFO_TOTAL,400,10,0,0)", "SetInfo1(9)",
        "SetInfo2(10)", "SetTargetInfo(0,100,0,null)"};
    // The block is found by its second line, and its start lies one line earlier.
    const int position = m_log.Index("SetPlayerPosition(40,50)");
    // With the position at 0 or missing, the subtraction below would leave the log.
    ASSERT_GE(position, 1);
    const size_t first = static_cast<size_t>(position) - 1;
    // Keeps the range copied below inside the log. Being strict, it also requires at least one
    // line after the block.
    ASSERT_LT(first + gui.size(), m_log.Size());
    const std::vector<std::string> lines = m_log.Lines();
    // The lines must follow one another without a gap, unlike the loose order check of the first
    // test.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + first, lines.begin() + first + gui.size()), gui);
    EXPECT_EQ(m_log.Count("items.SetKind(1)"), 1);
    g_pdwMyHP = nullptr;
}

// For kind 2 the player's look, vehicle, guild and equipment are all set to non-zero values, so
// the fixed parts and the zeros below show that the entry ignores them.
TEST_F(GameWorldEntryTest, TheFixedBodyWearsItsOwnPartsAndNothingElse) {
    g_btMyKind = 2;
    g_awMyLook[0] = 21;
    g_wMyVehicle = 44;
    g_dwMyGuildID = 55;
    m_services->gui.Returns("GetEquippedItem", 300);
    Enter(12, 0);
    const InfoCharacter& r = g_pZoneWorld->m_record;
    const WORD parts[] = {r.wLook, r.wFace, r.wPart1, r.wUpper, r.wPart2, r.wPart0};
    const WORD fixed[] = {10373, 10372, 10374, 10375, 10376, 10377};
    // The first array sets how many elements are compared, so both must keep the same length and
    // the same order of parts.
    EXPECT_TRUE(std::equal(std::begin(parts), std::end(parts), std::begin(fixed)));
    // The fields are unsigned and are added as int, so the sum is 0 exactly when all four are 0.
    EXPECT_EQ(r.wRangeWeapon + r.wCloseWeapon + r.wHelmet + r.wShield, 0);
    EXPECT_EQ(r.wVehicle, 0);
    EXPECT_EQ(r.dwGuildID, 0u);
}

TEST_F(GameWorldEntryTest, ALongNameIsCutOnACharacterBoundary) {
    struct Case {
        std::string name;
        size_t kept;
    };
    const std::string hangul = "\xb0\xa1";  // 가
    // One single byte before the two-byte characters shifts their boundaries: 1 + 39 * 2 = 79, so
    // the cut at the limit falls between two characters.
    std::string odd = "a";
    for (int i = 0; i < 60; ++i) odd += hangul;
    // Without that byte, a cut at 79 would split the fortieth character, so 39 whole characters,
    // 78 bytes, are kept.
    std::string even;
    for (int i = 0; i < 60; ++i) even += hangul;
    const Case cases[] = {{std::string(79, 'x'), 79}, {std::string(255, 'y'), 79}, {odd, 79}, {even, 78}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        g_strMyName = c.name;
        // After the first round this is the same map again, so the test also relies on a repeated
        // entry writing a new record.
        Enter(12, 0);
        EXPECT_EQ(std::string(g_pZoneWorld->m_record.szName), c.name.substr(0, c.kept));
    }
}

// Covers an entry where the World creates no character and gives no item manager. It still counts
// as loaded, and the camera takes the start point in place of the creature's position.
TEST_F(GameWorldEntryTest, WithoutACreatureTheCameraLooksAtTheStartPoint) {
    g_pZoneWorld->m_bMakesCharacter = false;
    g_pZoneWorld->m_bGivesItems = false;
    g_pZoneWorld->Returns("GetHeight", 3.0f);
    m_log.Clear();
    Entry e;
    e.nX = 40;
    e.nY = 50;
    Enter(e);
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
    EXPECT_EQ(g_pPlayer, nullptr);
    // Half a unit is added to 40 and 50, and the height comes from the World's GetHeight, here 3.
    EXPECT_EQ(g_vPlayerStart, Vector3(40.5f, 50.5f, 3.0f));
    EXPECT_EQ(m_log.Count("camera.ResetView({40.5,50.5,3})"), 1);
    EXPECT_EQ(m_log.Count("camera.SetTarget({40.5,50.5,3})"), 1);
    EXPECT_EQ(m_log.Starting("world.SpawnEffect(selfloading.fxo,{40.5,50.5,3},").size(), 1u);
    EXPECT_EQ(Count("pItemInfoMgr", GAME_SOURCE), 1);
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
}

TEST_F(GameWorldEntryTest, MessagesWithoutEffectOnlyLogOrShowTheirBox) {
    struct Case {
        WORD type;
        Fields fields;
        std::vector<std::string> calls;
        int withdrawnLines;
        // The read position starts behind the 4-byte header and moves on by the fields that were
        // read. The DWORD of the first case is left unread, so 4 remains; one Byte gives 5, a Word
        // and a Byte give 7.
        int readPos;
    };
    const Case cases[] = {
        {SC_OBSOLETE_55, Fields().Dword(1), {}, 1, 4},
        {SC_OBSOLETE_62, Fields(), {}, 1, 4},
        {SC_ALREADY_CONNECTED, Fields(), {"MessageBox(Already connected,AlreadyConnected,1)"}, 0, 4},
        {SC_IGNORED_70, Fields().Byte(9), {}, 0, 5},
        {SC_IGNORED_118, Fields().Word(9).Byte(9), {}, 0, 7},
    };
    // A running total, because the texts of earlier rounds stay, while m_log is emptied in each
    // round.
    int withdrawn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<uint8_t> frame = support::ServerFrame(c.type, c.fields);
        SendRaw(frame);
        // The whole frame has to be in the client before the Game processes it, or the round would
        // check a message that has not arrived.
        ASSERT_TRUE(ClientReceives(static_cast<int>(frame.size())));
        m_log.Clear();
        Game()->ProcessNetwork(16);
        EXPECT_EQ(m_log.Lines(), c.calls);
        withdrawn += c.withdrawnLines;
        EXPECT_EQ(Count(WITHDRAWN, WORLD_SOURCE), withdrawn);
        EXPECT_EQ(Game()->GetPacket().GetReadPos(), c.readPos);
    }
    // Only the withdrawn messages wrote lines; the box closes nothing.
    EXPECT_EQ(Texts(WORLD_SOURCE).size(), 2u);
    EXPECT_TRUE(m_pClient->IsConnected());
    EXPECT_EQ(Game()->IsQuitting(), 0);
}

namespace {

// Enters zones with the maps of an installation, and so asks the Game's World for its state where
// the tests above read the calls logged by a double.
class InstalledZoneEntryTest : public InstalledTownFixture<StagedCreature> {};

}  // namespace

TEST_F(InstalledZoneEntryTest, TheTownItsHouseAndTheTownAgainAreEnteredAndAnswered) {
    // Fetched once and used across all the entries, so the zone changes up to the return to town
    // have to keep the same World object.
    World* pWorld = Game()->GetWorld();
    ASSERT_NE(pWorld, nullptr);
    Entry town;
    town.wMapID = 1;  // the map maker's town, as the test server sends it
    town.nX = 250;
    town.nY = 240;
    Enter(town);
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
    EXPECT_EQ(pWorld->GetMapId(), 1);
    ASSERT_NE(Game()->GetPlayer(), nullptr);
    EXPECT_EQ(Game()->GetPlayer(), pWorld->FindCharacter(g_dwMyID));
    EXPECT_NE(g_pSelectCreature, nullptr);
    EXPECT_EQ(m_log.Count("SetControlText(TXT_MAPNAME,Vorlane,0)"), 1);
    // The harbour of the settings file, found by the World under the player.
    DWORD info[3] = {};
    EXPECT_EQ(pWorld->GetArea(350, 150, info), 1);
    // The player's start lies outside the area, which shows that GetArea does not answer 1
    // everywhere.
    EXPECT_EQ(pWorld->GetArea(250, 240, info), 0);

    // Into the house, then back: the town is loaded in full again.
    Entry house;
    house.wMapID = 3;
    house.btKind = 2;
    house.nX = 20;
    house.nY = 10;
    Enter(house);
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
    EXPECT_NE(Game()->GetPlayer(), nullptr);
    EXPECT_EQ(pWorld->GetMapKind(), 2);
    Enter(town);
    EXPECT_EQ(pWorld->GetMapKind(), 0);
    EXPECT_EQ(pWorld->GetArea(350, 150, info), 1);
    // The log is not cleared between the entries: the town named itself twice and the house added
    // no such line.
    EXPECT_EQ(m_log.Count("SetControlText(TXT_MAPNAME,Vorlane,0)"), 2);
    ASSERT_NE(Game()->GetPlayer(), nullptr);
    EXPECT_GE(pWorld->GetCreatureCount(), 1);
    EXPECT_EQ(Count(MAP_LOAD_FAILED), 0);
    // Three entries, three answers. The buffer is read here for the first time, so a missing or
    // doubled answer from any of them would show.
    const std::vector<uint8_t> answers = {4, 0, 6, 0, 4, 0, 6, 0, 4, 0, 6, 0};
    EXPECT_EQ(m_server->Received(), answers);

    // A map the installation lacks ends the entry.
    Enter(77, 0);
    EXPECT_EQ(Game()->IsMapLoaded(), 0);
    EXPECT_FALSE(m_pClient->IsConnected());
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
}
