// The party board opens before its entries and lists them in order; an invitation keeps the inviter's id
// at once and asks Yes or No with the inviter's name; a hit between two characters turns the attacker,
// gives the GUI the direction, leaves the hit pending on the target and links the two. Creatures the
// World does not hold, a dead attacker, long names and counts larger than the message are taken safely.
#include "GameCombatFixture.h"

#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char PARTY_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// 없는 파티장이다
constexpr char NO_SUCH_CHIEF[] = "!\"\xbe\xf8\xb4\xc2 \xc6\xc4\xc6\xbc\xc0\xe5\xc0\xcc\xb4\xd9\"";
constexpr char QUESTION[] = "You are invited to join the party \n Agree?";

Fields BoardEntry(Fields f, const std::string& title, DWORD base) {
    return f.String(title).Dword(base).Dword(base + 1).Dword(base + 2).Dword(base + 3).Dword(base + 4);
}
Fields Hit(DWORD target, DWORD attacker, WORD damage, BYTE flag) {
    return Fields().Dword(target).Dword(attacker).Word(damage).Byte(flag);
}

class PartyBoardTest : public FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        m_tobin = &Character(5, Vector3(10.0f, 22.0f, 0.0f));
        m_tobin->Returns("GetName", "Tobin");
        m_ilsa = &Character(6, Vector3(13.0f, 24.0f, 1.0f));
        m_ilsa->Returns("GetName", "Ilsa");
        m_log.Ignore({"player.SetChasing"});
        m_log.Clear();
    }
    FightCreature* m_tobin = nullptr;
    FightCreature* m_ilsa = nullptr;
};

}  // namespace

TEST_F(PartyBoardTest, TheBoardOpensFirstAndListsItsEntriesInOrder) {
    const std::string longTitle(300, 'T');
    ExpectHandled({
        {SC_PARTY_BOARD, BoardEntry(BoardEntry(Fields().Word(2), "Wolves hunt", 10), "", 0xFFFFFFF0),
         {"ShowDialog(DLG_PARTYBOARD,1,0)", "AddPartyBoardEntry(Wolves hunt,10,11,12,13,14)",
          "AddPartyBoardEntry(,4294967280,4294967281,4294967282,4294967283,4294967284)"}},
        {SC_PARTY_BOARD, Fields().Word(0), {"ShowDialog(DLG_PARTYBOARD,1,0)"}},
        // A title has room for 127 bytes; the values behind it are read all the same.
        {SC_PARTY_BOARD, BoardEntry(Fields().Word(1), longTitle, 1),
         {"ShowDialog(DLG_PARTYBOARD,1,0)", "AddPartyBoardEntry(" + longTitle.substr(0, 127) + ",1,2,3,4,5)"}},
    });
}

TEST_F(PartyBoardTest, ABoardCountLargerThanTheMessageStopsAtItsEnd) {
    const std::vector<uint8_t> one = BoardEntry(Fields().Word(40000), "Solo", 1).Bytes();
    const size_t mark = m_log.Size();
    DeliverFrame(*Game(), SC_PARTY_BOARD, one);
    EXPECT_EQ(m_log.Since(mark),
              (std::vector<std::string>{"ShowDialog(DLG_PARTYBOARD,1,0)", "AddPartyBoardEntry(Solo,1,2,3,4,5)"}));
    EXPECT_EQ(Count("Party board ends after 1 of 40000 entries"), 1);
}

TEST_F(PartyBoardTest, AHitTurnsTheAttackerAndLeavesTheHitPendingOnTheTarget) {
    ExpectHandled({
        // Between two other players: the GUI's direction follows too.
        {SC_CHARACTER_HIT_CHARACTER, Hit(6, 5, 40, 1),
         {"c5.SetDirection({3,2,1})",
          "SetDirection(3,2)", "c6.SetDamage(40,1)", "c5.AddTarget(c6)", "c6.AddAttacker(c5)"}},
        {SC_CHARACTER_HIT_CHARACTER, Hit(1000, 6, 65535, 0),
         {"c6.SetDirection({-3,-4,-1})",
          "SetDirection(-3,-4)", "player.SetDamage(65535,0)", "c6.AddTarget(player)", "player.AddAttacker(c6)"}},
    });
}

TEST_F(PartyBoardTest, TwoCharactersOnOnePointFaceAlongTheYAxis) {
    Character(7, Vector3(10.0f, 22.0f, 0.0f));
    ExpectHandled({
        {SC_CHARACTER_HIT_CHARACTER, Hit(7, 5, 3, 0),
         {"c5.SetDirection({0,1,0})",
          "SetDirection(0,1)", "c7.SetDamage(3,0)", "c5.AddTarget(c7)", "c7.AddAttacker(c5)"}},
    });
}

TEST_F(PartyBoardTest, AHitWithoutBothCharactersOrFromADeadOneChangesNothing) {
    m_ilsa->Returns("GetState", CREATURE_DEAD);
    ExpectHandled({
        {SC_CHARACTER_HIT_CHARACTER, Hit(5, 77, 10, 0), {}},
        {SC_CHARACTER_HIT_CHARACTER, Hit(77, 5, 10, 0), {}},
        {SC_CHARACTER_HIT_CHARACTER, Hit(5, 6, 10, 0),
         {}},
    });
}

TEST_F(PartyBoardTest, AnInvitationAsksWithTheInvitersName) {
    ExpectHandled({
        {SC_PARTY_INVITE, Fields().Dword(5),
         {std::string("MessageBox(Tobin") + QUESTION + ",PARTYINVIT,2)"}},
    });
    EXPECT_TRUE(Texts(PARTY_SOURCE).empty());
}

TEST_F(PartyBoardTest, AnInviterOutOfViewIsLoggedAndAsksNothing) {
    ExpectHandled({{SC_PARTY_INVITE, Fields().Dword(77), {}}});
    EXPECT_EQ(Texts(PARTY_SOURCE), (std::vector<std::string>{NO_SUCH_CHIEF}));
}

TEST_F(PartyBoardTest, ALongInvitersNameIsCutOnACharacterSoTheQuestionStays) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::string fits(85, 'n');
    // A two-byte character across the 85th byte goes whole.
    const std::string hangul = std::string(84, 'n') + "\xb0\xa1" + "xyz";
    const Case cases[] = {
        {fits, fits},
        {fits + "more", fits},
        {hangul, std::string(84, 'n')},
    };
    for (const Case& c : cases) {
        m_tobin->Returns("GetName", c.name.c_str());
        m_log.Clear();
        Handle(SC_PARTY_INVITE, Fields().Dword(5));
        EXPECT_EQ(m_log.Starting("MessageBox("),
                  (std::vector<std::string>{"MessageBox(" + c.shown + QUESTION + ",PARTYINVIT,2)"}));
    }
}

TEST_F(PartyBoardTest, MessagesCutShortAreLoggedAndTakenSafely) {
    // Every field cut is logged by the readers; the board's list ending on an entry stops there (tested above).
    ExpectCutMessagesLogged(*Game(),
                            {{SC_CHARACTER_HIT_CHARACTER, Hit(6, 5, 40, 1).Bytes()},
                             {SC_PARTY_INVITE, Fields().Dword(5).Bytes()}},
                            [] {}, [this] { return ReaderLines(); });
}

TEST_F(PartyBoardTest, AYesOnAnOlderBoxAnswersTheLatestInviter) {
    CGameTestAccess::SetMapLoaded(*Game(), 1);
    Handle(SC_PARTY_INVITE, Fields().Dword(5));
    // A second invitation from one out of view shows no box, but its id is the one kept.
    Handle(SC_PARTY_INVITE, Fields().Dword(77));
    EXPECT_EQ(m_log.Starting("MessageBox(").size(), 1u);
    m_server->Received();
    m_services->gui.Click("BTN_MSG_PARTYINVIT_YES");
    ASSERT_TRUE(RunUntil([&] { return !m_services->gui.Waiting(); }));
    Frame();
    // CS_PARTY_JOIN with the id.
    EXPECT_EQ(m_server->Received(), (std::vector<uint8_t>{8, 0, CS_PARTY_JOIN, 0, 77, 0, 0, 0}));
}
