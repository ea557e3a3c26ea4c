// The map settings of outdoor zones ("Map/land%04d.ini": the map's name and its areas, hostile files
// included), the installation's settings as the map maker writes them, the zone's music and the
// sound of the area under the player.
#include "GameTestSupport.h"

#include "support/Folders.h"

using namespace game_test;

namespace {

// 맵 정보파일읽기 실패, 맵 ini 스크립트 오류 - 좌표개수가 맞지 않다
const std::string SETTINGS_MISSING = "!\"\xb8\xca \xc1\xa4\xba\xb8\xc6\xc4\xc0\xcf\xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0\"";
const std::string NUMBER_MISSING =
    "!\"\xb8\xca ini \xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xbf\xc0\xb7\xf9 - "
    "\xc1\xc2\xc7\xa5\xb0\xb3\xbc\xf6\xb0\xa1 \xb8\xc2\xc1\xf6 \xbe\xca\xb4\xd9\"";
const std::string COUNT_OUT_OF_RANGE = "nCount >= MIN_AREA_POINTS && nCount <= MAX_AREA_POINTS";
const std::string WORD_TOO_LONG = "word.size() <= MAX_MAP_WORD";

using Points = std::vector<std::pair<long, long>>;
struct Area {
    int id;
    Points points;
    bool operator==(const Area& o) const { return id == o.id && points == o.points; }
};
void PrintTo(const Area& area, std::ostream* os) {
    *os << area.id << ":";
    for (const auto& [x, y] : area.points) *os << " (" << x << "," << y << ")";
}

class GameZoneTest : public ZoneFixture {
protected:
    // Map 12 entered from another map with these settings; the areas the World was given.
    std::vector<Area> EnterWith(const std::string& settings) {
        m_folder->Write("Map/land0012.ini", settings);
        m_folder->Write("Map/land0099.ini", "");
        Enter(99, 0);
        m_log.Clear();
        Enter(12, 0);
        return Areas();
    }
    std::vector<Area> Areas() const {
        std::vector<Area> areas;
        for (const auto& [id, region] : g_pZoneWorld->m_vecAreas) {
            Area area{id, {}};
            for (const POINT& p : region->vecPoints) area.points.emplace_back(p.x, p.y);
            areas.push_back(area);
        }
        return areas;
    }
    std::vector<std::string> MapNames() const { return m_log.Starting("SetControlText(TXT_MAPNAME,"); }
};

}  // namespace

TEST_F(GameZoneTest, TheSettingsNameTheMapAndAddTheirAreas) {
    const std::vector<Area> areas = EnterWith(
        "map_name Harbour\n"
        "area_gull 3 9\n 0 0  10 0\t0 10\n"
        "area_Gull 3 8 0 0 10 0 0 10\n"  // keywords are exact
        "comment words 1 2 3 are passed over\n");
    EXPECT_EQ(MapNames(), std::vector<std::string>{"SetControlText(TXT_MAPNAME,Harbour,0)"});
    EXPECT_EQ(areas, (std::vector<Area>{{9, {{0, 0}, {10, 0}, {0, 10}}}}));
    EXPECT_EQ(m_log.Count("world.AddArea(ptr,9)"), 1);
    EXPECT_TRUE(Texts(GAME_SOURCE).empty());
    // The triangle is found under the player.
    ASSERT_FALSE(g_pZoneWorld->m_vecAreas.empty());
    EXPECT_TRUE(g_pZoneWorld->m_vecAreas[0].second->Contains(2, 2));
}

TEST_F(GameZoneTest, AllNineAreaKeywordsAreReadAlike) {
    const char* keys[] = {"area_waterflow", "area_waterflow2", "area_harbor",     "area_gull",      "area_smallwind",
                          "area_lavaflow",  "area_largewind",  "area_warcastle1", "area_warcastle2"};
    std::string settings;
    std::vector<Area> expected;
    int id = 1;
    for (const char* key : keys) {
        settings += std::string(key) + " 3 " + std::to_string(id) + " 1 2 3 4 5 6\n";
        expected.push_back({id++, {{1, 2}, {3, 4}, {5, 6}}});
    }
    EXPECT_EQ(EnterWith(settings), expected);
}

TEST_F(GameZoneTest, AMissingSettingsFileOnlyLogs) {
    Enter(12, 0);
    EXPECT_EQ(Texts(GAME_SOURCE), std::vector<std::string>{SETTINGS_MISSING});
    EXPECT_TRUE(Areas().empty());
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
    // A folder of that name is no settings file either.
    ASSERT_TRUE(m_folder->Write("Map/land0013.ini/x", "map_name X"));
    Enter(13, 0);
    EXPECT_EQ(Count(SETTINGS_MISSING, GAME_SOURCE), 2);
    EXPECT_TRUE(m_log.Starting("SetControlText(TXT_MAPNAME,").empty());
}

// A damaged settings file is refused whole with its reason: no name and no area of it reach the zone.
TEST_F(GameZoneTest, ADamagedSettingsFileIsRefusedWithItsReason) {
    std::string random(111, '\0');
    uint32_t seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    const std::string good = "map_name Harbour\narea_gull 3 9 0 0 10 0 0 10\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"zeroed", std::string(111, '\0'), "Map/land0012.ini: not a text file: byte 0x00 at 0"},
        {"random", random, ""},
        {"a zero byte inside", good + std::string(1, '\0') + good,
         "Map/land0012.ini: not a text file: byte 0x00 at 45"},
        {"a control byte", good + "\x01", "Map/land0012.ini: not a text file: byte 0x01 at 45"},
        {"binary bytes between the words", std::string("map_name A\0B area_gull 3 1 0 0 1 0 0 1 \xff\xfe\x01", 42),
         "Map/land0012.ini: not a text file: byte 0x00 at 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Count(SETTINGS_MISSING, GAME_SOURCE);
        const size_t lines = Texts().size();
        EXPECT_TRUE(EnterWith(c.bytes).empty());
        EXPECT_TRUE(MapNames().empty());
        EXPECT_EQ(Count(SETTINGS_MISSING, GAME_SOURCE), before + 1);
        const std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), lines + 2);
        EXPECT_EQ(texts[lines].rfind("Map/land0012.ini: not a text file: byte 0x", 0), 0u) << texts[lines];
        if (!c.reason.empty()) EXPECT_EQ(texts[lines], c.reason);
        EXPECT_EQ(Game()->IsMapLoaded(), 1);
    }
    // Code page 949 text is taken.
    EXPECT_EQ(EnterWith("map_name \xba\xcf\xb1\xb8\r\n\tarea_gull 3 9 0 0 10 0 0 10\f"),
              (std::vector<Area>{{9, {{0, 0}, {10, 0}, {0, 10}}}}));
    EXPECT_EQ(MapNames(), std::vector<std::string>{"SetControlText(TXT_MAPNAME,\xba\xcf\xb1\xb8,0)"});
}

TEST_F(GameZoneTest, AreasWithAnImpossibleCountAreLoggedAndSkipped) {
    struct Case {
        const char* count;
        std::string log;
    };
    const Case cases[] = {
        {"0", COUNT_OUT_OF_RANGE},  {"-1", COUNT_OUT_OF_RANGE},   {"2", COUNT_OUT_OF_RANGE},
        {"4097", COUNT_OUT_OF_RANGE}, {"2147483647", COUNT_OUT_OF_RANGE}, {"-2147483648", COUNT_OUT_OF_RANGE},
        {"99999999999", NUMBER_MISSING}, {"three", NUMBER_MISSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const int before = Count(c.log, GAME_SOURCE);
        // The skipped area's numbers are passed over; the next area is read as usual.
        const std::vector<Area> areas = EnterWith(std::string("area_harbor ") + c.count +
                                                  " 1 0 0 5 0 0 5\narea_gull 3 2 0 0 5 0 0 5\n");
        EXPECT_EQ(areas, (std::vector<Area>{{2, {{0, 0}, {5, 0}, {0, 5}}}}));
        EXPECT_EQ(Count(c.log, GAME_SOURCE), before + 1);
    }
}

TEST_F(GameZoneTest, TheLargestAreaIsTaken) {
    std::string settings = "area_lavaflow 4096 3";
    for (int i = 0; i < 4096; ++i) settings += " " + std::to_string(i) + " " + std::to_string(-i);
    const std::vector<Area> areas = EnterWith(settings);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].points.size(), 4096u);
    EXPECT_EQ(areas[0].points.back(), std::make_pair(4095L, -4095L));
    EXPECT_TRUE(Texts(GAME_SOURCE).empty());
}

TEST_F(GameZoneTest, MissingCornersAreLoggedOneByOneAndStayAtTheOrigin) {
    // The file ends inside the corners: three of the six numbers are missing.
    EXPECT_EQ(EnterWith("area_gull 3 4 7 8 9"), (std::vector<Area>{{4, {{7, 8}, {9, 0}, {0, 0}}}}));
    EXPECT_EQ(Count(NUMBER_MISSING, GAME_SOURCE), 3);

    // A word in place of a number is not taken: it is read as the next keyword.
    EXPECT_EQ(EnterWith("area_gull 3 4 7 8 area_harbor 3 5 1 1 2 2 3 3"),
              (std::vector<Area>{{4, {{7, 8}, {0, 0}, {0, 0}}}, {5, {{1, 1}, {2, 2}, {3, 3}}}}));
    EXPECT_EQ(Count(NUMBER_MISSING, GAME_SOURCE), 3 + 4);

    // Numbers are whole words: "5x" and "1.5" are none.
    EXPECT_EQ(EnterWith("area_gull 3 6 +1 2 5x 1.5 3 4"), (std::vector<Area>{{6, {{1, 2}, {0, 0}, {0, 0}}}}));
}

TEST_F(GameZoneTest, OverlongWordsAreCutAndLogged) {
    // The map's name is cut to 63 bytes on a character boundary.
    std::string name = "a";
    for (int i = 0; i < 40; ++i) name += "\xb0\xa1";  // 가
    EnterWith("map_name " + name + "\n" + std::string(5000, 'k') + " area_gull 3 1 0 0 1 0 0 1");
    EXPECT_EQ(MapNames(), std::vector<std::string>{"SetControlText(TXT_MAPNAME," + name.substr(0, 63) + ",0)"});
    EXPECT_EQ(Count(WORD_TOO_LONG, GAME_SOURCE), 2);
    EXPECT_EQ(Areas().size(), 1u);

    std::string even;
    for (int i = 0; i < 40; ++i) even += "\xb0\xa1";
    EnterWith("map_name " + even);
    EXPECT_EQ(MapNames(), std::vector<std::string>{"SetControlText(TXT_MAPNAME," + even.substr(0, 62) + ",0)"});

    // A keyword as long as its room plus one is no keyword.
    EXPECT_TRUE(EnterWith("area_gull" + std::string(55, '_') + " 3 1 0 0 1 0 0 1").empty());
    // A name at the end of the file names nothing.
    EnterWith("map_name");
    EXPECT_TRUE(MapNames().empty());
}

TEST_F(GameZoneTest, TheInstalledTownAndFieldSettingsAreRead) {
    ASSERT_TRUE(support::LinkStageData(m_folder->Path(), {"Map"}));
    Enter(1, 0);
    EXPECT_EQ(MapNames(), std::vector<std::string>{"SetControlText(TXT_MAPNAME,Vorlane,0)"});
    std::vector<int> ids;
    for (const Area& area : Areas()) {
        ids.push_back(area.id);
        EXPECT_EQ(area.points.size(), 4u);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    m_log.Clear();
    Enter(2, 0);
    EXPECT_EQ(MapNames(), std::vector<std::string>{"SetControlText(TXT_MAPNAME,Field,0)"});
    ids.clear();
    for (const Area& area : Areas()) ids.push_back(area.id);
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));
    EXPECT_TRUE(Texts(GAME_SOURCE).empty());
}

TEST_F(GameZoneTest, TheAreaUnderThePlayerChoosesTheAmbientSoundOnEveryCall) {
    EnterWith("area_gull 4 9 0 0 10 0 10 10 0 10");
    m_services->music.Returns("GetAreaSound", 444);
    m_services->music.Returns("GetMapSound", 555);
    m_log.Clear();
    CGameTestAccess::UpdateAreaSound(*Game(), 5, 5);
    CGameTestAccess::UpdateAreaSound(*Game(), 5, 5);
    CGameTestAccess::UpdateAreaSound(*Game(), 50, 50);
    const std::vector<std::string> expected = {
        "music.SetArea(9,ptr)", "sound.PlayAmbient(444)",
        "music.SetArea(9,ptr)", "sound.PlayAmbient(444)",
        "music.SetArea(0,ptr)", "sound.PlayAmbient(555)"};
    EXPECT_EQ(m_log.Lines(), expected);
}

TEST_F(GameZoneTest, MusicOffOrACastleWarChoosesNoAreaSound) {
    Enter(12, 0);
    g_bMusicOn = 0;
    m_log.Clear();
    CGameTestAccess::UpdateAreaSound(*Game(), 5, 5);
    CGameTestAccess::PlayMapMusic(*Game());
    EXPECT_TRUE(m_log.Lines().empty());
    // Music on again: the zone's music and the area sound at once.
    g_bMusicOn = 1;
    CGameTestAccess::PlayMapMusic(*Game());
    CGameTestAccess::UpdateAreaSound(*Game(), 5, 5);
    EXPECT_EQ(m_log.Starting("music.Play("), (std::vector<std::string>{"music.Play(1,12)", "music.Play(3,12)"}));
    EXPECT_EQ(m_log.Count("sound.PlayAmbient(0)"), 1);

    g_bWarCastle = 1;
    m_log.Clear();
    CGameTestAccess::UpdateAreaSound(*Game(), 5, 5);
    EXPECT_TRUE(m_log.Lines().empty());
    g_bWarCastle = 0;
}

TEST_F(GameZoneTest, WithoutMusicOrSoundServicesTheStepsOnlyLog) {
    g_pMediaPlayer = nullptr;
    g_pSoundMgr = nullptr;
    Enter(12, 0);
    EXPECT_EQ(Game()->IsMapLoaded(), 1);
    CGameTestAccess::UpdateAreaSound(*Game(), 5, 5);
    CGameTestAccess::PlayMapMusic(*Game());
    EXPECT_EQ(Count("g_pMediaPlayer", GAME_SOURCE), 3);  // the entry's music, then the two calls
    g_pMediaPlayer = &m_services->music;
    g_pSoundMgr = &m_services->sound;
}
