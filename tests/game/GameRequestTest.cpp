// The GUI events that ask the server after the scene's own checks: the buttons, the chat line by
// channel and whisper target (and a line too long for a request), friends, trades and shops, the
// party, the nearest item, requests on the selected creature, the guild member's word (and one too long
// for its room), the guild's name, the pet's name and the shop's title.
#include "GameEventFixture.h"

using namespace game_test;

namespace {

// sscanf 오류
const std::string NO_WORD = "sscanf \xbf\xc0\xb7\xf9";

std::vector<uint8_t> Text(uint16_t type, const std::string& text) { return Request(type, Fields().String(text)); }

class GameRequestTest : public EventFixture {
protected:
    std::vector<uint8_t> Chat(DWORD channel, const char* whisper, const char* text) {
        m_gui.Returns("GetWhisperTarget", whisper);
        m_gui.Returns("GetChatText", text);
        return Event(GUIEVENT_CHAT_ENTER, 0, channel, "EDT_CHAT_INPUT");
    }
    int CountText(const std::string& text, const char* source = GAME_SOURCE) const { return Count(text, source); }

    RecordingGroundItem m_item{support::Calls(), "item."};
};

}  // namespace

TEST_F(GameRequestTest, ButtonsActByTheirExactNamesAndNotWhileHeld) {
    Select(&m_bram);
    struct Row {
        const char* button;
        std::vector<uint8_t> sent;
        const char* line;  // a GUI call, "" none
    };
    const Row rows[] = {
        {"BTN_MSG_PARTYINVIT_YES", Request(91, Fields().Dword(0)), ""},
        {"BTN_MSG_PARTYBANISH_YES", Request(96, Fields().Dword(BRAM)), ""},
        {"BTN_MSG_DEALREQUEST_YES", Request(187), ""},
        {"BTN_MSG_DEALREQUEST_NO", Request(77), ""},
        {"BTN_MSG_USERDEAL_FINISH_OK", {}, "ShowTradeWindow(0)"},
        {"BTN_MSG_USERDEAL_REQUESTSUBMIT_YES", Request(86), ""},
        {"BTN_MSG_USERDEAL_REQUESTSUBMIT_NO", Request(77), ""},
        {"BTN_WP_INTEGRATION_NO", Request(257), ""},
        {"BTN_AM_INTEGRATION_NO", Request(257), ""},
        {"BTN_WP_INTEGRATION_X", Request(257), ""},
        {"BTN_AM_INTEGRATION_X", Request(257), ""},
        {"BTN_MSG_DEALREQUEST_yes", {}, ""},
        {"BTN_WP_INTEGRATION", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        EXPECT_TRUE(Click(row.button, 1).empty());
        EXPECT_TRUE(m_log.Starting("ShowTradeWindow(").empty());
        EXPECT_EQ(Click(row.button), row.sent);
        if (*row.line) {
            EXPECT_TRUE(m_log.Has(row.line));
        }
    }
    // The banishment goes to whatever is selected when the box is answered, and to nobody without one.
    Select(&m_wolf);
    EXPECT_EQ(Click("BTN_MSG_PARTYBANISH_YES"), Request(96, Fields().Dword(WOLF)));
    Select(nullptr);
    EXPECT_TRUE(Click("BTN_MSG_PARTYBANISH_YES").empty());
    EXPECT_FALSE(Game()->IsQuitting());
    EXPECT_TRUE(Click("BTN_MSG_DISCONNECT_OK").empty());
    EXPECT_TRUE(Game()->IsQuitting());
}

TEST_F(GameRequestTest, TheChatLineGoesOutByChannelAndWhisperTarget) {
    struct Row {
        DWORD channel;
        const char* whisper;
        std::vector<uint8_t> sent;
    };
    const std::string both = "hello there";
    const Row rows[] = {
        {0, nullptr, Text(16, both)},
        {1, nullptr, Text(138, both)},
        {2, "", Text(16, both)},
        {3, nullptr, Text(139, both)},
        {4, nullptr, Text(140, both)},
        {5, nullptr, Text(217, both)},
        {6, nullptr, Text(16, both)},
        {7, nullptr, Text(16, both)},
        {8, nullptr, Text(16, both)},
        {0, "Bram", Request(25, Fields().String("Bram").String(both))},
        {6, "Bram", Request(25, Fields().String("Bram").String(both))},
        {7, "Bram", Request(164, Fields().String("Bram").String(both))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.channel) + " " + (row.whisper ? row.whisper : "null"));
        EXPECT_EQ(Chat(row.channel, row.whisper, both.c_str()), row.sent);
        // The scene does not echo the line; the server's message brings it back.
        EXPECT_TRUE(m_log.Starting("AddChatLine(").empty());
    }
    EXPECT_TRUE(Chat(0, nullptr, "").empty());
    EXPECT_TRUE(Chat(0, "Bram", nullptr).empty());
    // A command goes nowhere; a whisper that looks like one is still a whisper.
    EXPECT_TRUE(Chat(0, nullptr, "@SHOWFPS ON").empty());
    EXPECT_TRUE(m_log.Has("scene.ShowFrameRate(1)"));
    EXPECT_EQ(Chat(0, "Bram", "@SHOWFPS ON"), Request(25, Fields().String("Bram").String("@SHOWFPS ON")));
    EXPECT_FALSE(m_log.Has("scene.ShowFrameRate(1)"));
}

TEST_F(GameRequestTest, AChatLineIsSentWholeOrNotAtAll) {
    // The network client takes a request of up to 10240 bytes, the packet texts of up to 40960 with
    // the header and the length words.
    const std::string fits(10240 - 6, 'a');
    EXPECT_EQ(Chat(0, nullptr, fits.c_str()), Text(16, fits));
    struct Row {
        size_t length;
        const char* source;
        const char* logged;
    };
    const Row rows[] = {
        {10240 - 5, "GameClient\\Src\\net\\Client", "m_nSendSize + nLength <= CLIENT_BUFFER_SIZE"},
        {40960 - 6, "GameClient\\Src\\net\\Client", "m_nSendSize + nLength <= CLIENT_BUFFER_SIZE"},
        {40960 - 5, "GameClient\\Src\\net\\Requests", "nRequestSize <= BUFFER_SIZE"},
        {65535 + 7, "GameClient\\Src\\net\\Requests", "nRequestSize <= BUFFER_SIZE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        const std::string text(row.length, 'b');
        const int before = Count(row.logged, row.source);
        EXPECT_TRUE(Chat(0, nullptr, text.c_str()).empty());
        EXPECT_EQ(Count(row.logged, row.source), before + 1);
        // Two texts: a whisper whose text does not fit goes without its name too.
        EXPECT_TRUE(Chat(7, "Bram", text.c_str()).empty());
    }
    EXPECT_EQ(Count("*m_pwSize + sizeof( WORD ) + nLen <= BUFFER_SIZE", "GameClient\\Src\\net\\Packet"), 0);
    // The connection goes on: the next line is sent.
    EXPECT_EQ(Chat(0, nullptr, "after"), Text(16, "after"));
}

TEST_F(GameRequestTest, AFriendRequestNeedsASelectedCharacterAndIsNotRepeatedForTheSameName) {
    const std::string refused = ChatLine("Can not add the friend", 0xff00ff00);
    EXPECT_TRUE(Event(800).empty());
    EXPECT_TRUE(m_log.Has(refused));
    Select(&m_wolf);
    EXPECT_TRUE(Event(800).empty());
    EXPECT_TRUE(m_log.Has(refused));

    Select(&m_bram);
    EXPECT_EQ(Event(800), Text(160, "Bram"));
    EXPECT_TRUE(Event(800).empty());
    TestCreature ilsa{"ilsa.", 8, Vector3(101.5f, 200.5f, 0.0f)};
    ilsa.Returns("GetType", CREATURE_CHARACTER);
    ilsa.Returns("GetName", "Ilsa");
    Select(&ilsa);
    EXPECT_EQ(Event(800), Text(160, "Ilsa"));
    Select(&m_bram);
    EXPECT_EQ(Event(800), Text(160, "Bram"));

    // A friend already is not asked for; a name of 32 bytes does not fit, one of 31 does.
    Select(&ilsa);
    m_gui.Returns("IsFriend", 1);
    EXPECT_TRUE(Event(800).empty());
    m_gui.Returns("IsFriend", 0);
    const std::string longest(31, 'n');
    ilsa.Returns("GetName", std::string(32, 'n').c_str());
    EXPECT_TRUE(Event(800).empty());
    EXPECT_EQ(CountText("!\"Over Length of Friend Name\""), 1);
    ilsa.Returns("GetName", longest.c_str());
    EXPECT_EQ(Event(800), Text(160, longest));
    Select(nullptr);

    // Removing names the whisper target.
    m_gui.Returns("GetWhisperTarget", "Bram");
    EXPECT_EQ(Event(802), Text(162, "Bram"));
    for (const char* none : {"", static_cast<const char*>(nullptr)}) {
        m_gui.Returns("GetWhisperTarget", none);
        EXPECT_TRUE(Event(802).empty());
    }
}

TEST_F(GameRequestTest, ATradeRequestGoesToTheSelectedCharacterOrOpensItsShop) {
    const std::string busy = ChatLine("Already in a trade", 0xffff9c00);
    struct Case {
        const char* label;
        ICreature* selected;
        BOOL shop;
        const char* title;
        std::set<std::string> open;
        std::vector<uint8_t> sent;
        bool busyLine;
        int noTitle;  // "Do Not The PersonalShop" lines
    };
    const Case cases[] = {
        {"nothing selected", nullptr, 0, nullptr, {}, {}, false, 0},
        {"a monster", &m_wolf, 0, nullptr, {}, {}, false, 0},
        {"a character", &m_bram, 0, nullptr, {}, Request(74, Fields().Dword(BRAM)), false, 0},
        {"a trade open", &m_bram, 0, nullptr, {"DLG_DEAL"}, {}, false, 0},
        {"a shop", &m_bram, 1, "Cheap", {"DLG_DEAL"}, Request(211, Fields().Dword(BRAM)), false, 0},
        {"a shop while selling", &m_bram, 1, "Cheap", {"DLG_CREATEMYSHOP"}, {}, true, 0},
        {"a shop while looking at one", &m_bram, 1, "Cheap", {"DLG_PERSONALSHOP"}, {}, true, 0},
        {"a shop without its title", &m_bram, 1, nullptr, {}, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Select(c.selected);
        m_bram.Returns("HasShopTitle", c.shop);
        m_bram.Returns("GetShopTitle", c.title);
        m_gui.m_setOpen = c.open;
        const int before = CountText("!\"Do Not The PersonalShop\"");
        EXPECT_EQ(Event(556), c.sent);
        EXPECT_EQ(m_log.Has(busy), c.busyLine);
        EXPECT_EQ(m_log.Has("SetControlText(TXT_PSHOP_TITLE,Cheap,0)"), c.sent.size() > 2 && c.sent[2] == 211);
        EXPECT_EQ(CountText("!\"Do Not The PersonalShop\""), before + c.noTitle);
    }
}

TEST_F(GameRequestTest, PartyBanishmentOnlyAsksAndInvitationsFindTheirCharacter) {
    const std::string box = "MessageBox(Are you sure to banish the player?,PARTYBANISH,2)";
    for (ICreature* selected : {static_cast<ICreature*>(nullptr), static_cast<ICreature*>(&m_wolf),
                                static_cast<ICreature*>(&m_bram)}) {
        Select(selected);
        EXPECT_TRUE(Event(603).empty());
        EXPECT_EQ(m_log.Has(box), selected == &m_bram);
    }
    Select(&m_wolf);
    EXPECT_EQ(Event(608, BRAM), Request(147, Fields().Dword(BRAM)));
    EXPECT_TRUE(Event(608, 0).empty());
    EXPECT_TRUE(Event(608, 9).empty());
    EXPECT_EQ(CountText("!\"Not Found the Character\""), 1);
    Select(&m_bram);
    EXPECT_EQ(Event(608, 0), Request(147, Fields().Dword(BRAM)));
}

TEST_F(GameRequestTest, TheNearestItemIsPickedUpWhenThereIsOne) {
    EXPECT_TRUE(Event(312).empty());
    EXPECT_EQ(Count("Not Found Near Item"), 1);
    // The item is found only by a search from where the player stands.
    m_item.Returns("GetId", 555);
    g_pPickWorld->m_pNearItem = &m_item;
    g_pPickWorld->m_vNearItemFrom = Vector3(100.5f, 200.5f, 0.0f);
    EXPECT_EQ(Event(312), Request(47, Fields().Dword(555)));
    m_player.Place(Vector3(40.5f, 60.5f, 0.0f));
    EXPECT_TRUE(Event(312).empty());
    EXPECT_EQ(Count("Not Found Near Item"), 2);
}

TEST_F(GameRequestTest, RequestsOnTheSelectedCreatureSayWhyNotOrGoOut) {
    const std::string noTarget = ChatLine("No cast target", 0xffffff00);
    const std::string wrongTarget = ChatLine("Can not cast to the target", 0xffffff00);
    for (int code : {316, 317}) {
        SCOPED_TRACE(code);
        const uint16_t type = code == 316 ? 238 : 239;
        Select(nullptr);
        EXPECT_TRUE(Event(code).empty());
        EXPECT_TRUE(m_log.Has(noTarget));
        Select(&m_wolf);
        EXPECT_TRUE(Event(code).empty());
        EXPECT_TRUE(m_log.Has(wrongTarget));
        Select(&m_bram);
        EXPECT_EQ(Event(code), Request(type, Fields().Dword(BRAM)));
    }
    // The guild's requests and the shop's take a creature of any kind.
    for (int code : {950, 958, 959}) {
        SCOPED_TRACE(code);
        const uint16_t type = code == 950 ? 165 : code == 958 ? 197 : 198;
        Select(nullptr);
        EXPECT_TRUE(Event(code).empty());
        Select(&m_wolf);
        EXPECT_EQ(Event(code), Request(type, Fields().Dword(WOLF)));
    }
    EXPECT_EQ(Event(987, 99), Request(213, Fields().Dword(WOLF).Dword(99)));
    Select(nullptr);
    EXPECT_TRUE(Event(987, 99).empty());
    EXPECT_EQ(CountText("!\"No Seleected The Character\""), 1);
    EXPECT_TRUE(m_log.Starting("AddChatLine(").empty());
}

TEST_F(GameRequestTest, TheGuildMemberIsTheFirstWordOfTheListLineOrOfTheSelectedName) {
    struct Row {
        const char* label;
        std::string line;      // the list's selected line
        ICreature* selected;
        std::string name;      // the selected creature's name
        std::string sent;      // "" nothing
        std::string logged;    // "" nothing
    };
    const std::string word63(63, 'w'), word64(64, 'w');
    const Row rows[] = {
        {"two words", "Bram Wardens", nullptr, "", "Bram", ""},
        {"blanks before", " \t Bram  ", &m_wolf, "Wolf", "Bram", ""},
        {"no line: the selected name", "", &m_bram, "Tobin of Vorlane", "Tobin", ""},
        {"neither", "", nullptr, "", "", ""},
        {"no word", "   ", &m_bram, "Bram", "", "!\"" + NO_WORD + "\""},
        {"an empty name", "", &m_bram, "", "", "!\"" + NO_WORD + "\""},
        {"63 bytes", word63 + " x", nullptr, "", word63, ""},
        {"64 bytes", word64 + " x", nullptr, "", "", "!\"Over Length of Guild Member Name\""},
        {"a long name", "", &m_bram, std::string(79, 'n'), "", "!\"Over Length of Guild Member Name\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The line is in the member list alone.
        m_gui.m_mapBoxes = {{"SSTR_GUILDMEMBERLIST_LIST", row.line}};
        Select(row.selected);
        m_bram.Returns("GetName", row.name.c_str());
        m_wolf.Returns("GetName", row.name.c_str());
        const std::vector<std::string> before = Asserted(GAME_SOURCE);
        EXPECT_EQ(Event(951), row.sent.empty() ? std::vector<uint8_t>() : Text(167, row.sent));
        std::vector<std::string> logged = Asserted(GAME_SOURCE);
        logged.erase(logged.begin(), logged.begin() + static_cast<long>(before.size()));
        EXPECT_EQ(logged, row.logged.empty() ? std::vector<std::string>() : std::vector<std::string>{row.logged});
    }
}

TEST_F(GameRequestTest, TheGuildPetAndShopTextsComeFromTheirBoxes) {
    // The guild's name is the chat input's text, an empty one included.
    m_gui.Returns("GetChatText", static_cast<const char*>(nullptr));
    EXPECT_TRUE(Event(963).empty());
    EXPECT_EQ(CountText("!\"Does not guild name!!\""), 1);
    m_gui.Returns("GetChatText", "");
    EXPECT_EQ(Event(963), Text(155, ""));
    m_gui.Returns("GetChatText", "Wardens");
    EXPECT_EQ(Event(963), Text(155, "Wardens"));

    // Each text is in its own box only. The pet's box is emptied once read; an empty box asks nothing.
    m_gui.m_mapBoxes = {{"EDT_PET_NAME", "Rex"}, {"EDT_MYSHOP_TITLE", "Cheap"}};
    EXPECT_EQ(Event(971), Text(184, "Rex"));
    EXPECT_TRUE(m_log.Has("SetControlText(EDT_PET_NAME,,0)"));
    EXPECT_TRUE(Event(971).empty());
    EXPECT_FALSE(m_log.Has("SetControlText(EDT_PET_NAME,,0)"));
    EXPECT_EQ(CountText("!\"Empty Pet Name\""), 1);

    // The shop's title alone, and after the start of the shop.
    EXPECT_EQ(Event(981), Text(201, "Cheap"));
    EXPECT_EQ(Event(984), Concat(Request(207), Text(201, "Cheap")));
    m_gui.m_mapBoxes["EDT_MYSHOP_TITLE"] = "";
    EXPECT_EQ(Event(984), Request(207));
    EXPECT_EQ(CountText("!\"Empty Title\""), 1);
}

TEST_F(GameRequestTest, AnotherPlayersShopIsAskedForByTheIdWithTheSelectedCreaturesTitle) {
    EXPECT_TRUE(Event(986, 1234).empty());
    EXPECT_EQ(CountText("!\"No Seleected The Character\""), 1);
    Select(&m_bram);
    m_bram.Returns("GetShopTitle", static_cast<const char*>(nullptr));
    EXPECT_TRUE(Event(986, 1234).empty());
    EXPECT_EQ(CountText("!\"Do Not The PersonalShop\""), 1);
    m_bram.Returns("GetShopTitle", "Cheap");
    EXPECT_EQ(Event(986, 1234), Request(211, Fields().Dword(1234)));
    EXPECT_TRUE(m_log.Has("SetControlText(TXT_PSHOP_TITLE,Cheap,0)"));
}

TEST_F(GameRequestTest, TheChecksOfTheFixedRowsLogOrHoldBack) {
    // A zero parameter is logged and still sent.
    EXPECT_EQ(Event(313, 5, 0), Request(145, Fields().Dword(5).Dword(0)));
    EXPECT_EQ(Count("dwParam1 > 0 && dwParam2 > 0", GAME_SOURCE), 1);
    EXPECT_EQ(Event(313, 5, 6), Request(145, Fields().Dword(5).Dword(6)));
    EXPECT_EQ(Count("dwParam1 > 0 && dwParam2 > 0", GAME_SOURCE), 1);
    // The war guild's information only for an id.
    EXPECT_TRUE(Event(988, 0).empty());
    // A ground object is the scene's own.
    EXPECT_TRUE(Event(307, 0x00050006, 0x00070008).empty());
    EXPECT_TRUE(m_log.Has("world.AddGroundItem(5,6,7,8,0,0)"));
}
