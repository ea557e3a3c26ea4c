// The readers of the game's themes, on bytes the test server's own writers give, as real frames with
// their cipher padding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldChat.h"
#include "WorldFight.h"
#include "WorldItems.h"
#include "WorldParty.h"
#include "net/GameProtocol.h"
#include "net/MessagesChat.h"
#include "net/MessagesCombat.h"
#include "net/MessagesItem.h"
#include "net/MessagesLevel.h"
#include "net/MessagesMount.h"
#include "net/Packet.h"
#include "support/Folders.h"
#include "support/Frames.h"

namespace {

using testserver::Fields;

class GameMessagesTest : public ::testing::Test {
protected:
    // The message as a receive loop leaves it: deciphered, read position 4.
    Packet& Received(WORD type, const Fields& fields) {
        const std::vector<uint8_t> frame = support::ServerFrame(type, fields);
        m_packet.TakeFrame(frame.data(), static_cast<int>(frame.size()));
        return m_packet;
    }
    // Only the padding of the last block is left behind a message read whole.
    bool ReadWhole() const { return m_packet.Remaining() < 16; }

    support::WorkFolder m_folder{"vd-game-messages"};
    Packet m_packet;
};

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
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].uid = 500 + static_cast<uint32_t>(i);
        items[i].type = 10001 + static_cast<uint32_t>(i);
        items[i].bytes[0] = static_cast<uint8_t>(i + 1);
        items[i].bytes[3] = 9;
    }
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

}  // namespace
