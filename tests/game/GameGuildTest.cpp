// Guilds: a character's guild goes to the character, and for the own character to the shared guild
// name and the character window; the member, castle and war guild lists fill their dialogs and open them
// (also empty); name colours are opaque; both tax messages show the rate twice; the guild colours are
// kept and every character refreshes its title. Characters out of view, long texts and counts larger
// than their message are taken safely.
#include "GameCombatFixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char GUILD_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";

Fields GuildInfo(DWORD id, const std::string& guild, WORD value, BYTE rank, DWORD guildId) {
    return Fields().Dword(id).String(guild).Word(value).Byte(rank).Dword(guildId);
}

// The six rows of SC_WAR_GUILD_INFO, row r holding {r*10+1, "a<r>", r*100+1, r*10+2, "b<r>", r*100+2}.
Fields WarGuild(int rows) {
    Fields f;
    f.String("Castle war").String("Vorlane keep").Dword(0xAAAA).Dword(0xBBBB);
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r);
        f.Byte(static_cast<BYTE>(r * 10 + 1)).String("a" + n).Dword(static_cast<DWORD>(r * 100 + 1));
        f.Byte(static_cast<BYTE>(r * 10 + 2)).String("b" + n).Dword(static_cast<DWORD>(r * 100 + 2));
    }
    return f;
}
std::string WarRow(int r, bool whole) {
    const std::string n = std::to_string(r);
    const std::string a = whole ? "a" + n + "," + std::to_string(r * 10 + 1) + "," + std::to_string(r * 100 + 1) : ",0,0";
    const std::string b = whole ? "b" + n + "," + std::to_string(r * 10 + 2) + "," + std::to_string(r * 100 + 2) : ",0,0";
    // The first two rows hand their second half over first.
    return "SetWarGuildInfo(" + n + "," + (r < 2 ? b + "," + a : a + "," + b) + ")";
}

class GuildTest : public FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        m_tobin = &Character(5, Vector3(10.0f, 22.0f, 0.0f));
        m_log.Ignore({"player.SetChasing"});
        g_strMyGuild.clear();
        std::fill(std::begin(g_adwColorGuild), std::end(g_adwColorGuild), 0);
        m_log.Clear();
    }
    void TearDown() override {
        g_strMyGuild.clear();
        std::fill(std::begin(g_adwColorGuild), std::end(g_adwColorGuild), 0);
        FightFixture::TearDown();
    }
    FightCreature* m_tobin = nullptr;
};

}  // namespace

TEST_F(GuildTest, AnotherCharactersGuildGoesToItAlone) {
    g_strMyGuild = "Mine";
    ExpectHandled({
        {SC_GUILD_INFO, GuildInfo(5, "Wardens", 9, 2, 55), {"c5.SetGuild(Wardens,55,2,9)"}},
        // Out of view: nothing, not even the own guild name.
        {SC_GUILD_INFO, GuildInfo(77, "Wolves", 1, 1, 1), {}},
    });
    EXPECT_EQ(g_strMyGuild, "Mine");
}

TEST_F(GuildTest, TheOwnGuildIsKeptAndShown) {
    const std::string longName(300, 'g');
    ExpectHandled({
        {SC_GUILD_INFO, GuildInfo(1000, "Wardens", 65535, 255, 0xFFFFFFFF),
         {"player.SetGuild(Wardens,4294967295,255,65535)",
          "SetControlText(TXT_CINFO_GUILD,Wardens,0)"}},
        // A name has room for 255 bytes; the fields behind it are read all the same.
        {SC_GUILD_INFO, GuildInfo(1000, longName, 3, 1, 7),
         {"player.SetGuild(" + longName.substr(0, 255) + ",7,1,3)",
          "SetControlText(TXT_CINFO_GUILD," + longName.substr(0, 255) + ",0)"}},
        {SC_GUILD_INFO, GuildInfo(1000, "", 0, 0, 0),
         {"player.SetGuild(,0,0,0)", "SetControlText(TXT_CINFO_GUILD,,0)"}},
    });
    EXPECT_EQ(g_strMyGuild, "");
}

TEST_F(GuildTest, ListsFillTheirDialogsInOrderAndOpenThemAlsoEmpty) {
    ExpectHandled({
        {SC_OP_158, Fields().Byte(7), {"HandleMessage158(7)"}},
        // The byte goes before the double word.
        {SC_GUILD_MEMBER_LIST, Fields().Word(2).String("Maren").Dword(300).Byte(1).String("Tobin").Dword(4).Byte(2),
         {"ClearGuildMembers()", "AddGuildMember(Maren,1,300)", "AddGuildMember(Tobin,2,4)",
          "ShowDialog(DLG_GUILDMEMBERLIST,1,0)"}},
        {SC_GUILD_MEMBER_LIST, Fields().Word(0), {"ClearGuildMembers()", "ShowDialog(DLG_GUILDMEMBERLIST,1,0)"}},
        {SC_CASTLE_LIST, Fields().Word(3).Dword(11).Dword(0).Dword(4000000000u),
         {"SetCastleListItem(0,11)", "SetCastleListItem(1,0)", "SetCastleListItem(2,4000000000)",
          "ShowDialog(DLG_CASTLELIST,1,0)"}},
        {SC_CASTLE_LIST, Fields().Word(0), {"ShowDialog(DLG_CASTLELIST,1,0)"}},
    });
}

TEST_F(GuildTest, CountsLargerThanTheMessageStopAtItsEnd) {
    struct Case {
        WORD type;
        Fields fields;
        std::vector<std::string> calls;
        const char* logged;
    };
    const Case cases[] = {
        {SC_GUILD_MEMBER_LIST, Fields().Word(65535).String("Maren").Dword(3).Byte(1),
         {"ClearGuildMembers()", "AddGuildMember(Maren,1,3)", "ShowDialog(DLG_GUILDMEMBERLIST,1,0)"},
         "Guild member list ends after 1 of 65535 entries"},
        // The frame's padding is one castle of zeros, and nothing of an earlier message follows it.
        {SC_CASTLE_LIST, Fields().Word(65535).Dword(8).Dword(9),
         {"SetCastleListItem(0,8)", "SetCastleListItem(1,9)", "SetCastleListItem(2,0)", "ShowDialog(DLG_CASTLELIST,1,0)"},
         "Castle list ends after 3 of 65535 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), c.type, c.fields.Bytes());
        EXPECT_EQ(m_log.Since(mark), c.calls);
        EXPECT_EQ(Count(c.logged), 1);
    }
}

TEST_F(GuildTest, TheWarGuildDialogGetsSixRowsWithTheFirstTwoHalvesSwapped) {
    std::vector<std::string> whole = {"SetControlText(TXT_WARGUILDINFO_NAME,Vorlane keep,0)"};
    for (int r = 0; r < 6; ++r) whole.push_back(WarRow(r, true));
    whole.push_back("ShowDialog(DLG_WARGUILDINFO,1,0)");
    ExpectHandled({{SC_WAR_GUILD_INFO, WarGuild(6), whole}});

    // A message that ends after three rows still gives six.
    std::vector<std::string> cut = {"SetControlText(TXT_WARGUILDINFO_NAME,Vorlane keep,0)"};
    for (int r = 0; r < 6; ++r) cut.push_back(WarRow(r, r < 3));
    cut.push_back("ShowDialog(DLG_WARGUILDINFO,1,0)");
    const size_t mark = m_log.Size();
    DeliverFrame(*Game(), SC_WAR_GUILD_INFO, WarGuild(3).Bytes());
    EXPECT_EQ(m_log.Since(mark), cut);
}

TEST_F(GuildTest, ANameColourIsOpaqueAndACharacterOutOfViewIsLogged) {
    ExpectHandled({
        {SC_NAME_COLOR, Fields().Dword(5).Byte(255).Byte(0).Byte(0), {"c5.SetNameColor(4294901760)"}},
        {SC_NAME_COLOR, Fields().Dword(1000).Byte(0x12).Byte(0x34).Byte(0x56),
         {"player.SetNameColor(4279383126)"}},
        {SC_NAME_COLOR, Fields().Dword(77).Byte(1).Byte(2).Byte(3), {}},
    });
    EXPECT_EQ(Texts(GUILD_SOURCE), (std::vector<std::string>{"!\"Not Found The Character\""}));
}

TEST_F(GuildTest, BothTaxMessagesShowTheRateInBothControls) {
    auto shown = [](const std::string& text) {
        return std::vector<std::string>{"SetControlText(TXT_TEX_CURRENT," + text + ",0)",
                                        "SetControlText(TXT_TEX_NEXT," + text + ",0)", "ShowDialog(DLG_TEX,1,0)"};
    };
    ExpectHandled({
        {SC_TAX, Fields().Dword(10), shown("10 %")},
        {SC_TAX_235, Fields().Dword(10), shown("10 %")},
        {SC_TAX, Fields().Dword(static_cast<DWORD>(-99)), shown("-99 %")},
        // Longer than the seven characters the tax line was made for: shown whole.
        {SC_TAX_235, Fields().Dword(static_cast<DWORD>(-2147483647 - 1)), shown("-2147483648 %")},
        {SC_TAX, Fields().Dword(1234567), shown("1234567 %")},
    });
}

TEST_F(GuildTest, TheGuildColoursAreKeptAndEveryCharacterRefreshesItsTitle) {
    g_pFightWorld->ReturnsOnce<ICreature*>("GetFirstCharacter", &m_player);
    g_pFightWorld->ReturnsOnce<ICreature*>("GetNextCharacter", m_tobin);
    ExpectHandled({
        {SC_COLOR_GUILD, Fields().Dword(55).Dword(0).Dword(7).Dword(0xFFFFFFFF).Dword(1).Dword(2),
         {"player.UpdateGuildColor()", "c5.UpdateGuildColor()"}},
    });
    EXPECT_EQ(std::vector<DWORD>(std::begin(g_adwColorGuild), std::end(g_adwColorGuild)),
              (std::vector<DWORD>{55, 0, 7, 0xFFFFFFFF, 1, 2}));
}

TEST_F(GuildTest, GuildColoursInAWorldWithoutCharactersAreOnlyKept) {
    ExpectHandled({
        {SC_COLOR_GUILD, Fields().Dword(1).Dword(2).Dword(3).Dword(4).Dword(5).Dword(6), {}},
    });
    EXPECT_EQ(std::vector<DWORD>(std::begin(g_adwColorGuild), std::end(g_adwColorGuild)),
              (std::vector<DWORD>{1, 2, 3, 4, 5, 6}));
}

TEST_F(GuildTest, MessagesCutShortAreLoggedAndTakenSafely) {
    // Every field cut is logged by the readers; lists that end on an entry stop there (tested above).
    ExpectCutMessagesLogged(*Game(),
                            {{SC_GUILD_INFO, GuildInfo(5, "Wardens", 9, 2, 55).Bytes()},
                             {SC_OP_158, Fields().Byte(1).Bytes()},
                             {SC_NAME_COLOR, Fields().Dword(5).Byte(1).Byte(2).Byte(3).Bytes()},
                             {SC_WAR_GUILD_INFO, WarGuild(6).Bytes()},
                             {SC_TAX, Fields().Dword(10).Bytes()},
                             {SC_TAX_235, Fields().Dword(10).Bytes()},
                             {SC_COLOR_GUILD, Fields().Dword(1).Dword(2).Dword(3).Dword(4).Dword(5).Dword(6).Bytes()}},
                            [] {}, [this] { return ReaderLines(); });
}
