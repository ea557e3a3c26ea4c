// The readers of the game's themes, on bytes the test server's own writers give, as real frames with
// their cipher padding.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "WorldChat.h"
#include "WorldFight.h"
#include "WorldItems.h"
#include "WorldParty.h"
#include "WorldSocial.h"
#include "WorldTown.h"
#include "WorldTrade.h"
#include "net/GameProtocol.h"
#include "net/MessagesChat.h"
#include "net/MessagesCombat.h"
#include "net/MessagesItem.h"
#include "net/MessagesLevel.h"
#include "net/MessagesMount.h"
#include "net/Packet.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Frames.h"
#include "support/GameReaders.h"

namespace {

using testserver::Fields;

// One packet serves a whole test: each Received puts its message in the place of the one before
// and hands out the same object. A record must therefore be read, and ReadWhole asked, before the
// next message is taken.
class GameMessagesTest : public ::testing::Test {
protected:
    // The message as a receive loop leaves it: deciphered, read position 4.
    Packet& Received(WORD type, const Fields& fields) {
        // The frame lives just for this call; the reference returned is to the fixture's packet.
        const std::vector<uint8_t> frame = support::ServerFrame(type, fields);
        m_packet.TakeFrame(frame.data(), static_cast<int>(frame.size()));
        return m_packet;
    }
    // Only the padding of the last block is left behind a message read whole.
    bool ReadWhole() const { return m_packet.Remaining() < 16; }
    // The log's lines that begin with the text.
    int LinesBeginning(const std::string& text) const {
        // rfind from position 0 matches at the start of the line and nowhere else. Every line
        // begins with an empty text, so LinesBeginning("") counts the whole log.
        int n = 0;
        for (const std::string& line : support::LogTexts(m_folder.ErrLog()))
            if (line.rfind(text, 0) == 0) ++n;
        return n;
    }

    // The log that is read back lies in this folder, so the counts cover this test's lines.
    support::WorkFolder m_folder{"vd-game-messages"};
    Packet m_packet;
};

// Each field gets its own value, so two fields read in the wrong order cannot pass. The target
// comes before the attacker in the attack, and the monster before the character in the hit.
TEST_F(GameMessagesTest, TheFightsRecordsFollowTheirFields) {
    CharacterAttackMsg attack{};
    ReadCharacterAttack(Received(SC_CHARACTER_ATTACK, testserver::CharacterAttackFields(0x1234, 1000, 1, 700)), attack);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(attack.dwTargetID, 0x1234u);
    EXPECT_EQ(attack.dwAttackerID, 1000u);
    EXPECT_EQ(attack.btTargetKind, 1);
    EXPECT_EQ(attack.dwAttackTime, 700u);

    MonsterHitCharacterMsg hit{};
    ReadMonsterHitCharacter(
        Received(SC_MONSTER_HIT_CHARACTER, testserver::MonsterHitCharacterFields(7, 1001, 35, 1, 900)), hit);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(hit.wMonsterID, 7);
    EXPECT_EQ(hit.dwCharacterID, 1001u);
    EXPECT_EQ(hit.wDamage, 35);
    EXPECT_EQ(hit.btCritical, 1);
    EXPECT_EQ(hit.dwAttackTime, 900u);

    MonsterHpMsg hp{};
    ReadMonsterHp(Received(SC_MONSTER_HP, testserver::MonsterHpFields(7, 40, 120)), hp);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(hp.wID, 7);
    EXPECT_EQ(hp.dwHP, 40u);
    EXPECT_EQ(hp.dwMaxHP, 120u);
}

// The class, level and points differ in width as well as value; a field read too wide or too
// narrow would shift those behind it.
TEST_F(GameMessagesTest, TheOwnLevelsAndPointsFollowTheirFields) {
    ClassLevelUpMsg up{};
    ReadClassLevelUp(Received(SC_CLASS_LEVEL_UP, testserver::ClassLevelUpFields(2, 13, 5000, 120)), up);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(up.btClass, 2);
    EXPECT_EQ(up.wLevel, 13);
    EXPECT_EQ(up.dwExpMax, 5000u);
    EXPECT_EQ(up.dwExp, 120u);

    // A loss comes as the D of a negative number.
    ClassValueMsg exp{};
    ReadClassValue(Received(SC_CLASS_EXP, testserver::ClassExpFields(3, -25)), exp);
    EXPECT_EQ(exp.btClass, 3);
    // -25 is held as 4294967271 in the DWORD, and the cast brings the sign back for whoever adds
    // it up.
    EXPECT_EQ(static_cast<int>(exp.dwValue), -25);

    MaxHpMpMsg max{};
    ReadMaxHpMp(Received(SC_MAX_HP_MP, testserver::MaxHpMpFields(250, 90)), max);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(max.dwMaxHP, 250u);
    EXPECT_EQ(max.dwMaxMP, 90u);

    HpMsg own{};
    ReadHp(Received(SC_HP, testserver::DwordFields(180)), own);
    EXPECT_EQ(own.dwHP, 180u);
}

// The whisper holds two texts in a row, so the second comes out right only when the first was read
// to its exact end. The space in the chat text must not end it.
TEST_F(GameMessagesTest, ChatAndWhispersKeepTheirTextsWhole) {
    ChatMsg chat{};
    ReadChat(Received(SC_CHAT, testserver::ChatFields(1002, "hello there")), chat);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(chat.dwID, 1002u);
    EXPECT_EQ(chat.strText, "hello there");

    WhisperMsg whisper{};
    ReadWhisper(Received(SC_WHISPER, testserver::WhisperFields("Aldric", "psst")), whisper);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(whisper.strSender, "Aldric");
    EXPECT_EQ(whisper.strText, "psst");
}

TEST_F(GameMessagesTest, TheInventoryListGivesItsItemsAndThenTheWornOnes) {
    std::vector<testserver::OwnItem> items(3);
    // The uids run from 500 to 502, the types from 10001 to 10003 and the first byte from 1 to 3.
    // The fourth byte is 9 in all, so the first and the last of the four can be told apart.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].uid = 500 + static_cast<uint32_t>(i);
        items[i].type = 10001 + static_cast<uint32_t>(i);
        items[i].bytes[0] = static_cast<uint8_t>(i + 1);
        items[i].bytes[3] = 9;
    }
    // Being worn does not take an item out of the first list: it stays among the three and comes a
    // second time, as uid 501 with type 10002, in the worn list.
    items[1].worn = true;
    InventoryListMsg m;
    ReadInventoryList(Received(SC_INVENTORY_LIST, testserver::InventoryListFields(items)), m);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(m.vecItems.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(m.vecItems[i].dwUid, items[i].uid) << i;
        EXPECT_EQ(m.vecItems[i].dwType, items[i].type) << i;
        EXPECT_EQ(m.vecItems[i].abValue[0], items[i].bytes[0]) << i;
        EXPECT_EQ(m.vecItems[i].abValue[3], 9) << i;
    }
    // The worn count lies right behind the last item, so it is found only when every item took its
    // full length.
    ASSERT_EQ(m.vecWorn.size(), 1u);
    EXPECT_EQ(m.vecWorn[0].dwUid, 501u);
    EXPECT_EQ(m.vecWorn[0].wType, 10002);
}

TEST_F(GameMessagesTest, AMountNamesItsRiderKindAndSpeed) {
    MountMsg m{};
    ReadMount(Received(SC_MOUNT, testserver::MountFields(1000, 3, 45)), m);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(m.dwID, 1000u);
    EXPECT_EQ(m.wKind, 3);
    EXPECT_EQ(m.btSpeed, 45);
}

// The readers' table names every message of the game's list once, in the list's order.
TEST_F(GameMessagesTest, EveryMessageOfTheGameHasItsReaderRow) {
    // An assert and not an expect: the loop below indexes both tables with one counter and would
    // run past the shorter one.
    ASSERT_EQ(std::size(support::GAME_READERS), std::size(GAME_MESSAGES));
    for (size_t i = 0; i < std::size(GAME_MESSAGES); ++i) EXPECT_EQ(support::GAME_READERS[i].type, GAME_MESSAGES[i]) << i;
}

// Every reader over a message of its type without fields (the frame's padding alone) and over one of
// zeros longer than a block: each takes its first field, and none reads past the buffer.
TEST_F(GameMessagesTest, EveryReaderTakesItsFieldsFromAFrameOfZeros) {
    // Sixty-four bytes are several cipher blocks, so a reader of many fields finds real zeros and
    // not just the padding.
    Fields zeros;
    for (int i = 0; i < 64; ++i) zeros.Byte(0);
    for (const support::GameReader& row : support::GAME_READERS) {
        // A row may name a message without a reader; it still counts in the table check above.
        if (!row.read) continue;
        // In both frames a list's count is 0, so its reader takes the count and no entries.
        for (const Fields& fields : {Fields(), zeros}) {
            row.read(Received(row.type, fields));
            // Reading starts at 4, so a larger position proves that at least one field was taken.
            EXPECT_GT(m_packet.GetReadPos(), 4) << row.type;
        }
    }
    for (const std::string& line : support::LogTexts(m_folder.ErrLog()))
        EXPECT_EQ(line.find("BUFFER_SIZE"), std::string::npos) << line;
}

// The gold follows the entries, whose number varies, so it is right only if each entry took its
// full length: three entries of 2 + 4 + 1 bytes behind the count, then 12345.
TEST_F(GameMessagesTest, TheStorageListGivesItsEntriesAndThenTheGold) {
    std::vector<testserver::StorageEntry> entries(3);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].value = static_cast<uint16_t>(7 + i);
        entries[i].item = 9001 + static_cast<uint32_t>(i);
        entries[i].b = static_cast<uint8_t>(3 + i);
    }
    StorageListMsg m;
    ReadStorageList(Received(SC_STORAGE_LIST, testserver::StorageListFields(entries, 12345)), m);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(m.vecEntries.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(m.vecEntries[i].wValue, entries[i].value) << i;
        EXPECT_EQ(m.vecEntries[i].dwItem, entries[i].item) << i;
        EXPECT_EQ(m.vecEntries[i].btValue, entries[i].b) << i;
    }
    EXPECT_EQ(m.dwGold, 12345u);
}

// The items' count follows the entries, each list under its own name in the log.
TEST_F(GameMessagesTest, TheCashShopListGivesItsEntriesAndThenItsItems) {
    // The 0 in the middle must be kept as an entry; it does not end the list.
    const std::vector<uint32_t> entries = {9, 0, 41};
    std::vector<testserver::CashItem> items(2);
    items[0] = {1, 2, 3};
    items[1] = {4, 5, 6};
    CashShopListMsg m;
    ReadCashShopList(Received(SC_CASH_SHOP_LIST, testserver::CashShopListFields(entries, items)), m);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(m.vecEntries, (std::vector<DWORD>{9, 0, 41}));
    ASSERT_EQ(m.vecItems.size(), 2u);
    EXPECT_EQ(m.vecItems[1].dwValue1, 4u);
    EXPECT_EQ(m.vecItems[1].dwValue3, 6u);

    // Entries the message does not hold cut the first list; the second count is read all the same.
    CashShopListMsg cut;
    // The count claims 40 entries and one follows. The rest of the frame may still give a few
    // zeros as entries, hence the upper bound of 4 and not an exact size.
    ReadCashShopList(Received(SC_CASH_SHOP_LIST, Fields().Word(40).Dword(9)), cut);
    EXPECT_LE(cut.vecEntries.size(), 4u);
    // Nothing was written for the second count, which reads as 0: no items, and no line from the
    // second list. The one line below is the entries' own.
    EXPECT_EQ(cut.vecItems.size(), 0u);
    EXPECT_EQ(LinesBeginning("Cash shop entries ends after "), 1);
}

// Nine lists pass through the one packet, each checked before the next is received. Most checks
// look at the last entry, which is right only if those before it had the right length.
TEST_F(GameMessagesTest, TheTownsListsFollowTheirFields) {
    FriendListMsg friends;
    ReadFriendList(Received(SC_FRIEND_LIST, testserver::FriendListFields({"Maren", "Tobin", ""})), friends);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(friends.vecEntries.size(), 3u);
    EXPECT_STREQ(friends.vecEntries[1].szName, "Tobin");
    EXPECT_STREQ(friends.vecEntries[2].szName, "");

    CastleListMsg castles;
    ReadCastleList(Received(SC_CASTLE_LIST, testserver::CastleListFields({70, 0, 0})), castles);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(castles.vecEntries, (std::vector<DWORD>{70, 0, 0}));

    GuildMemberListMsg members;
    // The value comes before the byte: 3 is the dword and 1 the byte.
    ReadGuildMemberList(Received(SC_GUILD_MEMBER_LIST, testserver::GuildMemberListFields({{"Marenka", 3, 1}})), members);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(members.vecEntries.size(), 1u);
    EXPECT_EQ(members.vecEntries[0].strName, "Marenka");
    EXPECT_EQ(members.vecEntries[0].dwValue, 3u);
    EXPECT_EQ(members.vecEntries[0].btValue, 1);

    // The same board is sent twice; the second one's title and fifth value show that the first was
    // read to its end.
    testserver::PartyBoardEntry board;
    board.title = "Wolves";
    for (uint32_t i = 0; i < 5; ++i) board.values[i] = i + 1;
    PartyBoardMsg boards;
    ReadPartyBoard(Received(SC_PARTY_BOARD, testserver::PartyBoardFields({board, board})), boards);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(boards.vecEntries.size(), 2u);
    EXPECT_STREQ(boards.vecEntries[1].szTitle, "Wolves");
    EXPECT_EQ(boards.vecEntries[1].adwValue[4], 5u);

    NpcListMsg npcs;
    ReadNpcList(Received(SC_NPC_LIST, testserver::NpcListFields({{41, 1, 2, 3}, {42, 4, 5, 6}})), npcs);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(npcs.vecEntries.size(), 2u);
    EXPECT_EQ(npcs.vecEntries[1].dwValue, 42u);
    EXPECT_EQ(npcs.vecEntries[1].btValue3, 6);

    testserver::NpcLinkEntry link;
    link.npc = 5;
    // The four are two words and two bytes in message order, so 7 is the second word and 9 the
    // last byte.
    link.link = {6, 7, 8, 9};
    NpcLinkMsg links;
    ReadNpcLink(Received(SC_NPC_LINK, testserver::NpcLinkFields({link})), links);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(links.vecEntries.size(), 1u);
    EXPECT_EQ(links.vecEntries[0].dwNpcID, 5u);
    EXPECT_EQ(links.vecEntries[0].wLink2, 7);
    EXPECT_EQ(links.vecEntries[0].btFunction, 9);

    IdStateListMsg states;
    ReadIdStateList(Received(SC_ID_STATE_LIST, testserver::IdStateListFields({{7, 1}, {8, 0}})), states);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(states.vecEntries.size(), 2u);
    EXPECT_EQ(states.vecEntries[0].wID, 7);
    EXPECT_EQ(states.vecEntries[0].btState, 1);

    SkillListMsg skills;
    ReadSkillList(Received(SC_SKILL_LIST, testserver::SkillListFields({11, 12})), skills);
    EXPECT_TRUE(ReadWhole());
    EXPECT_EQ(skills.vecEntries, (std::vector<WORD>{11, 12}));

    PersonalShopListMsg shop;
    ReadPersonalShopList(Received(SC_PERSONALSHOP_LIST, testserver::PersonalShopListFields({{1, 2, 3, 4}})), shop);
    EXPECT_TRUE(ReadWhole());
    ASSERT_EQ(shop.vecEntries.size(), 1u);
    EXPECT_EQ(shop.vecEntries[0].dwValue3, 3u);
    EXPECT_EQ(shop.vecEntries[0].btValue4, 4);
    // The whole log is empty: none of the nine lists was cut, and no reader complained.
    EXPECT_EQ(LinesBeginning(""), 0);
}

// The game logs each link as it takes it: a link reaches the visitor before a list cut short writes its line.
TEST_F(GameMessagesTest, NpcLinksReachTheirVisitorBeforeTheLineOfAListCutShort) {
    int nSeen = 0;
    // Forty entries claimed, one of 10 bytes sent, so the list is sure to be cut.
    const Fields fields = Fields().Byte(40).Dword(5).Word(6).Word(7).Byte(8).Byte(9);
    VisitNpcLink(Received(SC_NPC_LINK, fields), [&](const NpcLinkEntry& entry) {
        // Just the first entry is known; later ones may be zeros from the frame's padding.
        if (nSeen++ == 0) EXPECT_EQ(entry.dwNpcID, 5u);
        // Asked inside the visitor, so the log is read while the list is still being walked. A
        // reader that gathered all entries first and visited them later would already have written
        // its line.
        EXPECT_EQ(LinesBeginning("NPC link list ends after "), 0);
    });
    // At least one, since the padding may add entries; the line of the cut list comes once, after
    // the last visit.
    EXPECT_GE(nSeen, 1);
    EXPECT_EQ(LinesBeginning("NPC link list ends after "), 1);
}

}  // namespace
