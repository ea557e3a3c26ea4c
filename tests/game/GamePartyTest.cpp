// The party's messages: the answers to the party requests as OK boxes with the companion told of the
// events it answers, the GUI's member list gaining and losing members, members in view marked and
// announced, the own character's leave clearing the whole list, and the statistics handed on. Long
// names and messages cut short are taken safely.
#include "GameCombatFixture.h"

#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char MESSAGE_JOINED[] = "Player has joined the party";

// A companion that writes the party events it hears.
class PartyHelper : public CHelper {
public:
    void OnPartyEvent(int nEvent) override {
        support::Calls().Add("helper.OnPartyEvent", "helper.OnPartyEvent(" + std::to_string(nEvent) + ")");
    }
};

Fields MemberJoin(DWORD id, const std::string& name, DWORD base) {
    return Fields().Dword(id).String(name).Dword(base).Dword(base + 1).Dword(base + 2).Dword(base + 3);
}

class PartyTest : public FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        Character(2001, Vector3(12.0f, 20.0f, 0.0f));
        g_pHelper = &m_partyHelper;
        // The input step's, each frame.
        m_log.Ignore({"SetChasing"});
        m_log.Clear();
    }
    PartyHelper m_partyHelper;
};

}  // namespace

TEST_F(PartyTest, TheSevenTypesHaveTheirHandlers) {
    for (WORD type : {SC_PARTY_CREATE, SC_PARTY_DESTROY, SC_PARTY_JOIN_RESULT, SC_PARTY_MEMBER_JOIN,
                      SC_PARTY_MEMBER_LEAVE, SC_PARTY_MEMBER_STATS, SC_PARTY_MEMBER_STATS2})
        EXPECT_TRUE(Game()->HasHandler(type)) << type;
}

TEST_F(PartyTest, RequestAnswersShowOkBoxesAndTellTheCompanionWhatItAnswers) {
    ExpectHandled({
        {SC_PARTY_CREATE, Fields(), {"MessageBox(Party created,PARTYCREATEOK,1)", "helper.OnPartyEvent(0)"}},
        // The destruction and a refused join leave the companion silent.
        {SC_PARTY_DESTROY, Fields(), {"ClearParty()", "MessageBox(Party destroyed,PARTYCREATEOK,1)"}},
        {SC_PARTY_JOIN_RESULT, Fields().Byte(0), {"MessageBox(Not the chief,PARTYRESULT,1)"}},
        {SC_PARTY_JOIN_RESULT, Fields().Byte(1),
         {"MessageBox(Party member out of limit,PARTYRESULT,1)", "helper.OnPartyEvent(2)"}},
        {SC_PARTY_JOIN_RESULT, Fields().Byte(2),
         {"MessageBox(Join the party succesful,PARTYRESULT,1)", "helper.OnPartyEvent(1)"}},
        {SC_PARTY_JOIN_RESULT, Fields().Byte(3), {}},
        {SC_PARTY_JOIN_RESULT, Fields().Byte(5), {}},
    });
    // Without a companion the boxes alone.
    g_pHelper = nullptr;
    ExpectHandled({
        {SC_PARTY_CREATE, Fields(), {"MessageBox(Party created,PARTYCREATEOK,1)"}},
        {SC_PARTY_JOIN_RESULT, Fields().Byte(2), {"MessageBox(Join the party succesful,PARTYRESULT,1)"}},
    });
}

TEST_F(PartyTest, AJoiningMemberIsListedAndOnlyOneInViewIsMarkedAndAnnounced) {
    const std::string longName(300, 'n');
    ExpectHandled({
        {SC_PARTY_MEMBER_JOIN, MemberJoin(2001, "Tobin", 1),
         {"AddPartyMember(2001,Tobin,1,2,3,4)", "c2001.SetPartyMember(1)",
          std::string("MessageBox(Tobin") + MESSAGE_JOINED + ",null,0)"}},
        {SC_PARTY_MEMBER_JOIN, MemberJoin(2002, "Ilsa", 0xFFFFFFF0),
         {"AddPartyMember(2002,Ilsa,4294967280,4294967281,4294967282,4294967283)"}},
        // A name has room for 255 bytes; the values behind it are read all the same.
        {SC_PARTY_MEMBER_JOIN, MemberJoin(2003, longName, 7),
         {"AddPartyMember(2003," + longName.substr(0, 255) + ",7,8,9,10)"}},
    });
}

TEST_F(PartyTest, TheOwnLeaveClearsTheListAnotherRemovesOnlyThatMember) {
    ExpectHandled({
        {SC_PARTY_MEMBER_LEAVE, Fields().Dword(2001),
         {"RemovePartyMember(2001)", "c2001.SetPartyMember(0)"}},
        {SC_PARTY_MEMBER_LEAVE, Fields().Dword(2002), {"RemovePartyMember(2002)"}},
        {SC_PARTY_MEMBER_LEAVE, Fields().Dword(1000),
         {"ClearParty()", "helper.OnPartyEvent(3)", "player.SetPartyMember(0)"}},
    });
}

TEST_F(PartyTest, TheStatisticsReachTheGuiInMessageOrder) {
    ExpectHandled({
        {SC_PARTY_MEMBER_STATS, Fields().Dword(1).Dword(2).Dword(3).Dword(4).Dword(0xFFFFFFFF),
         {"HandleMessage97(1,2,3,4,4294967295)"}},
        {SC_PARTY_MEMBER_STATS2, Fields().Dword(7).Word(65535).Dword(9).Dword(10), {"HandleMessage98(7,65535,9,10)"}},
    });
}

TEST_F(PartyTest, MessagesCutShortAreLoggedByTheReaders) {
    g_pHelper = nullptr;
    ExpectCutMessagesLogged(*Game(),
                            {{SC_PARTY_JOIN_RESULT, Fields().Byte(2).Bytes()},
                             {SC_PARTY_MEMBER_JOIN, MemberJoin(2002, "Ilsa", 1).Bytes()},
                             {SC_PARTY_MEMBER_LEAVE, Fields().Dword(2002).Bytes()},
                             {SC_PARTY_MEMBER_STATS, Fields().Dword(1).Dword(2).Dword(3).Dword(4).Dword(5).Bytes()},
                             {SC_PARTY_MEMBER_STATS2, Fields().Dword(1).Word(2).Dword(3).Dword(4).Bytes()}},
                            [] {}, [this] { return ReaderLines(); });
}
