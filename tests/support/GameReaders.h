// Every in-game message's reader by its type, so that tests and fuzzers can run each reader over bytes of
// their own. A type whose handler reads no field has no reader (null).
#pragma once
#include "net/GameProtocol.h"
#include "net/Messages.h"
#include "net/MessagesCash.h"
#include "net/MessagesCharacter.h"
#include "net/MessagesChat.h"
#include "net/MessagesCombat.h"
#include "net/MessagesEffect.h"
#include "net/MessagesFriend.h"
#include "net/MessagesGuild.h"
#include "net/MessagesItem.h"
#include "net/MessagesLevel.h"
#include "net/MessagesMonster.h"
#include "net/MessagesMount.h"
#include "net/MessagesNotice.h"
#include "net/MessagesNpc.h"
#include "net/MessagesOwnState.h"
#include "net/MessagesParty.h"
#include "net/MessagesPartyBoard.h"
#include "net/MessagesPet.h"
#include "net/MessagesShop.h"
#include "net/MessagesSkill.h"
#include "net/MessagesSpeech.h"
#include "net/MessagesStorage.h"
#include "net/MessagesTrade.h"
#include "net/MessagesWorld.h"

namespace support {

// Ties a message type to a plain function that reads that message from a packet. Being two plain
// values, rows can stand in a constant table, with no object to build or free. To use one, find
// the row of the type, see that its reader is not null, put a frame or bytes of your own into a
// packet and call the reader with it. Nothing comes back from the call, so a test judges the
// reading itself, or the state of the packet afterwards, and not the values of the fields.
struct GameReader {
    // The SC_ value the row is found by. Nothing ties a row's place in the table to this value, so
    // search by comparing it and do not use it as an index. It is also the type to hand to
    // TakeServerFrame when the reader is to run over a whole frame.
    WORD type;
    // Check for null before calling, as a call through a null function pointer is undefined;
    // SC_WELCOME and SC_DEAL_FINISH are such rows. The signature names no record type, which is
    // what lets readers of quite different records share one table. The packet comes by reference
    // and not as a copy, so a second reader run on the same packet starts from whatever state the
    // first one left; take the frame again when the runs must not affect one another.
    void (*read)(Packet& packet);  // reads the message into its record and drops it
};

// Gives a reader with a record type of its own the common signature of the table. Read is a
// template argument and not a call argument, so the instance carries no state and its address fits
// a plain function pointer: ReadRecord<HpMsg, ReadHp> is a void(Packet&) that runs ReadHp. Msg
// comes first because the type of Read depends on it, and a reader that does not take a Msg& is
// refused by the compiler. Rows with the same pair, such as SC_EQUIP and SC_UNEQUIP, share one
// function, so a reader's address does not tell the message type.
template <class Msg, void (*Read)(Packet&, Msg&)>
void ReadRecord(Packet& packet) {
    // Msg is not named here; it comes along in the type of Read. Whatever the call gives back is
    // discarded, so a test that wants to see the fields must call ReadMessage or the reader
    // itself.
    ReadMessage(packet, Read);
}

// Constant data in a header: inline makes it one array however many sources include it, and
// constexpr fills it at compile time, so tests may be registered from it during static
// initialisation. A new message needs its type, record and reader here, or nullptr. Messages of
// the same layout reuse a reader, as SC_TAX and SC_TAX_235 do, and the record may be a bare entry
// or a vector, as for SC_ITEM_ADD and SC_EQUIPMENT_LIST. Keep one row for a type: a second one
// would compile, but a search that stops at the first match would not reach it.
inline constexpr GameReader GAME_READERS[] = {
    {SC_ENTER_WORLD, ReadRecord<EnterWorldMsg, ReadEnterWorld>},
    {SC_CHARACTER_APPEAR, ReadRecord<CharacterAppearMsg, ReadCharacterAppear>},
    {SC_CHARACTER_DISAPPEAR, ReadRecord<CharacterDisappearMsg, ReadCharacterDisappear>},
    {SC_CHARACTER_MOVE, ReadRecord<CharacterMoveMsg, ReadCharacterMove>},
    {SC_CHARACTER_CHECK, ReadRecord<CharacterCheckMsg, ReadCharacterCheck>},
    {SC_MONSTER_APPEAR, ReadRecord<MonsterAppearMsg, ReadMonsterAppear>},
    {SC_MONSTER_DISAPPEAR, ReadRecord<MonsterIdMsg, ReadMonsterId>},
    {SC_MONSTER_MOVE, ReadRecord<MonsterMoveMsg, ReadMonsterMove>},
    {SC_CHAT, ReadRecord<ChatMsg, ReadChat>},
    {SC_MONSTER_HP, ReadRecord<MonsterHpMsg, ReadMonsterHp>},
    {SC_CHARACTER_HIT_MONSTER, ReadRecord<CharacterHitMonsterMsg, ReadCharacterHitMonster>},
    {SC_MONSTER_HIT_CHARACTER, ReadRecord<MonsterHitCharacterMsg, ReadMonsterHitCharacter>},
    {SC_CHARACTER_DIE, ReadRecord<DwordMsg, ReadDwordMsg>},
    {SC_MONSTER_DIE, ReadRecord<WordMsg, ReadWordMsg>},
    {SC_WHISPER, ReadRecord<WhisperMsg, ReadWhisper>},
    {SC_WHISPER_RESULT, ReadRecord<WhisperResultMsg, ReadWhisperResult>},
    {SC_CLASS_LEVEL_UP, ReadRecord<ClassLevelUpMsg, ReadClassLevelUp>},
    {SC_CLASS_EXP, ReadRecord<ClassValueMsg, ReadClassValue>},
    {SC_LEVEL_UP_EFFECT, ReadRecord<LevelUpEffectMsg, ReadLevelUpEffect>},
    {SC_HP, ReadRecord<HpMsg, ReadHp>},
    {SC_MP, ReadRecord<MpMsg, ReadMp>},
    {SC_TARGET_HP, ReadRecord<DwordMsg, ReadDwordMsg>},
    {SC_GROUND_ITEM_APPEAR, ReadRecord<GroundItemAppearMsg, ReadGroundItemAppear>},
    {SC_GROUND_ITEM_DISAPPEAR, ReadRecord<ItemIdMsg, ReadItemId>},
    {SC_ITEM_ADD, ReadRecord<InventoryEntry, ReadItemAdd>},
    {SC_ITEM_REMOVE, ReadRecord<ItemIdMsg, ReadItemId>},
    {SC_EQUIP, ReadRecord<ItemIdMsg, ReadItemId>},
    {SC_UNEQUIP, ReadRecord<ItemIdMsg, ReadItemId>},
    {SC_CHARACTER_WEAPON, ReadRecord<CharacterWeaponMsg, ReadCharacterWeapon>},
    {SC_OBSOLETE_55, nullptr},
    {SC_ALREADY_CONNECTED, nullptr},
    {SC_MAX_HP_MP, ReadRecord<MaxHpMpMsg, ReadMaxHpMp>},
    {SC_INVENTORY_LIST, ReadRecord<InventoryListMsg, ReadInventoryList>},
    {SC_CHARACTER_EQUIP, ReadRecord<CharacterEquipMsg, ReadCharacterEquip>},
    {SC_OBSOLETE_62, nullptr},
    {SC_OP_64, ReadRecord<ClockMsg, ReadClock>},
    {SC_MY_INFO1, ReadRecord<DwordMsg, ReadDwordMsg>},
    {SC_NPC_LIST, ReadRecord<NpcListMsg, ReadNpcList>},
    {SC_IGNORED_70, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_CHARACTER_ATTACK, ReadRecord<CharacterAttackMsg, ReadCharacterAttack>},
    {SC_DEAL_REQUEST, ReadRecord<DealRequestMsg, ReadDealRequest>},
    {SC_DEAL_FINISH, nullptr},
    {SC_DEAL_ITEM, ReadRecord<DealItemMsg, ReadDealItem>},
    {SC_DEAL_81, ReadRecord<DealValueMsg, ReadDealValue>},
    {SC_DEAL_83, ReadRecord<DealValueMsg, ReadDealValue>},
    {SC_DEAL_SUBMIT, nullptr},
    {SC_PARTY_CREATE, nullptr},
    {SC_PARTY_DESTROY, nullptr},
    {SC_PARTY_JOIN_RESULT, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_PARTY_MEMBER_JOIN, ReadRecord<PartyMemberJoinMsg, ReadPartyMemberJoin>},
    {SC_PARTY_MEMBER_LEAVE, ReadRecord<DwordMsg, ReadDwordMsg>},
    {SC_PARTY_MEMBER_STATS, ReadRecord<PartyMemberStatsMsg, ReadPartyMemberStats>},
    {SC_PARTY_MEMBER_STATS2, ReadRecord<PartyMemberStats2Msg, ReadPartyMemberStats2>},
    {SC_TYPE_VALUE, ReadRecord<TypeValueMsg, ReadTypeValue>},
    {SC_TOTAL_LEVEL, ReadRecord<TotalLevelMsg, ReadTotalLevel>},
    {SC_ATTACK_RANGE, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_OP_102, ReadRecord<DwordByteMsg, ReadDwordByte>},
    {SC_OP_103, ReadRecord<CharacterIdMsg, ReadCharacterId>},
    {SC_EQUIPMENT_LIST, ReadRecord<std::vector<WornEntry>, ReadEquipmentList>},
    {SC_OP_105, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_SKILL_CAST, ReadRecord<SkillCastMsg, ReadSkillCast>},
    {SC_OP_108, ReadRecord<Op108Msg, ReadOp108>},
    {SC_OP_109, ReadRecord<WordMsg, ReadWordMsg>},
    {SC_CLASS_EXP_SET, ReadRecord<ClassValueMsg, ReadClassValue>},
    {SC_SKILL_ADD, ReadRecord<WordMsg, ReadWordMsg>},
    {SC_SKILL_LIST, ReadRecord<SkillListMsg, ReadSkillList>},
    {SC_OP_115, ReadRecord<DwordByteMsg, ReadDwordByte>},
    {SC_ID_STATE_LIST, ReadRecord<IdStateListMsg, ReadIdStateList>},
    {SC_IGNORED_118, ReadRecord<Ignored118Msg, ReadIgnored118>},
    {SC_STORAGE_LIST, ReadRecord<StorageListMsg, ReadStorageList>},
    {SC_STORAGE_ITEM_ADD, ReadRecord<StorageEntry, ReadStorageEntry>},
    {SC_STORAGE_ITEM_REMOVE, ReadRecord<DwordMsg, ReadDwordMsg>},
    {SC_MOUNT, ReadRecord<MountMsg, ReadMount>},
    {SC_SKILL_CAST2, ReadRecord<SkillCast2Msg, ReadSkillCast2>},
    {SC_NPC_LINK, ReadRecord<NpcLinkMsg, ReadNpcLink>},
    {SC_MONSTER_BATTLE, ReadRecord<MonsterBattleMsg, ReadMonsterBattle>},
    {SC_GHOST, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_PARTY_BOARD, ReadRecord<PartyBoardMsg, ReadPartyBoard>},
    {SC_CHARACTER_HIT_CHARACTER, ReadRecord<CharacterHitMsg, ReadCharacterHit>},
    {SC_CHAT_TAB0, ReadRecord<ChannelChatMsg, ReadChannelChat>},
    {SC_CHAT_TAB1, ReadRecord<ModeChatMsg, ReadModeChat>},
    {SC_CHAT_TAB3, ReadRecord<ChannelChatMsg, ReadChannelChat>},
    {SC_CHAT_TAB4, ReadRecord<ChannelChatMsg, ReadChannelChat>},
    {SC_CHAT_TAB6, ReadRecord<ChannelChatMsg, ReadChannelChat>},
    {SC_WEATHER, ReadRecord<WeatherMsg, ReadWeather>},
    {SC_POTION_EFFECT, ReadRecord<EffectKindMsg, ReadEffectKind>},
    {SC_CINFO_CHA, ReadRecord<ChaMsg, ReadCha>},
    {SC_OP_146, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_PARTY_INVITE, ReadRecord<DwordMsg, ReadDwordMsg>},
    {SC_JOB, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_SYSTEM_MESSAGE, ReadRecord<SystemMessageMsg, ReadSystemMessage>},
    {SC_USE_ON_TARGET, ReadRecord<UseOnTargetMsg, ReadUseOnTarget>},
    {SC_CHARACTER_GHOST, ReadRecord<GhostMsg, ReadGhost>},
    {SC_ACTION_LOCK, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_GUILD_INFO, ReadRecord<GuildInfoMsg, ReadGuildInfo>},
    {SC_OP_158, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_FRIEND_LIST, ReadRecord<FriendListMsg, ReadFriendList>},
    {SC_FRIEND_ADD, ReadRecord<FriendNameMsg, ReadFriendName>},
    {SC_FRIEND_REMOVE, ReadRecord<FriendNameMsg, ReadFriendName>},
    {SC_FRIEND_CHAT, ReadRecord<FriendChatMsg, ReadFriendChat>},
    {SC_OP_165, ReadRecord<Op165Msg, ReadOp165>},
    {SC_PET_INFO, ReadRecord<PetInfoMsg, ReadPetInfo>},
    {SC_PET_SUMMON, ReadRecord<PetSummonMsg, ReadPetSummon>},
    {SC_PET_DISMISS, ReadRecord<PetOwnerMsg, ReadPetOwner>},
    {SC_PET_POWER, ReadRecord<PetPowerMsg, ReadPetPower>},
    {SC_IGNORED_173, nullptr},
    {SC_PET_TARGET, ReadRecord<PetTargetMsg, ReadPetTarget>},
    {SC_IGNORED_175, nullptr},
    {SC_IGNORED_179, nullptr},
    {SC_IGNORED_180, nullptr},
    {SC_IGNORED_182, nullptr},
    {SC_PET_RENAME, ReadRecord<PetRenameMsg, ReadPetRename>},
    {SC_PET_EXP, ReadRecord<PetExpMsg, ReadPetExp>},
    {SC_DEAL_OPEN, nullptr},
    {SC_NAME_FLAG_ON, ReadRecord<ShopNameMsg, ReadShopName>},
    {SC_NAME_FLAG_OFF, ReadRecord<ShopNameMsg, ReadShopName>},
    {SC_MONSTER_STATUS_EFFECT, ReadRecord<CreatureEffectMsg, ReadCreatureEffect>},
    {SC_CASH_EFFECT, ReadRecord<CreatureEffectMsg, ReadCreatureEffect>},
    {SC_CLICK_LOCK, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_GUILD_MEMBER_LIST, ReadRecord<GuildMemberListMsg, ReadGuildMemberList>},
    {SC_MYSHOP_WINDOW, nullptr},
    {SC_MYSHOP_TITLE, ReadRecord<ShopNameMsg, ReadShopName>},
    {SC_MYSHOP_204, ReadRecord<ShopValue2Msg, ReadShopValue2>},
    {SC_MYSHOP_206, ReadRecord<ShopValueMsg, ReadShopValue>},
    {SC_MYSHOP_BEGIN, nullptr},
    {SC_MYSHOP_END, nullptr},
    {SC_PERSONALSHOP_LIST, ReadRecord<PersonalShopListMsg, ReadPersonalShopList>},
    {SC_PERSONALSHOP_STATE, ReadRecord<PersonalShopStateMsg, ReadPersonalShopState>},
    {SC_PERSONALSHOP_215, ReadRecord<ShopValueMsg, ReadShopValue>},
    {SC_MYSHOP_PRICE, ReadRecord<ShopValueMsg, ReadShopValue>},
    {SC_CHAT_TAB5, ReadRecord<ChannelChatMsg, ReadChannelChat>},
    {SC_MONSTER_APPEAR2, ReadRecord<MonsterAppear2Msg, ReadMonsterAppear2>},
    {SC_WEIGHT, ReadRecord<WeightMsg, ReadWeight>},
    {SC_NAME_COLOR, ReadRecord<NameColorMsg, ReadNameColor>},
    {SC_ENTITY_SPEECH, ReadRecord<EntitySpeechMsg, ReadEntitySpeech>},
    {SC_IGNORED_222, ReadRecord<Ignored222Msg, ReadIgnored222>},
    {SC_STORAGE_GOLD, ReadRecord<DwordMsg, ReadDwordMsg>},
    {SC_PK_MODE, ReadRecord<ByteMsg, ReadByteMsg>},
    {SC_CASTLE_LIST, ReadRecord<CastleListMsg, ReadCastleList>},
    {SC_WAR_GUILD_INFO, ReadRecord<WarGuildMsg, ReadWarGuild>},
    {SC_TAX, ReadRecord<TaxMsg, ReadTax>},
    {SC_TAX_235, ReadRecord<TaxMsg, ReadTax>},
    {SC_CASH_SHOP_LIST, ReadRecord<CashShopListMsg, ReadCashShopList>},
    {SC_CASH_242, ReadRecord<Cash242Msg, ReadCash242>},
    {SC_CHAT_244, ReadRecord<ChannelChatMsg, ReadChannelChat>},
    {SC_COLOR_GUILD, ReadRecord<ColorGuildMsg, ReadColorGuild>},
    {SC_OP_246, ReadRecord<Op246Msg, ReadOp246>},
    {SC_POINTS_MESSAGE, ReadRecord<PointsMsg, ReadPoints>},
    {SC_DISCONNECT_NOTICE, nullptr},
    {SC_WELCOME, nullptr},
    {SC_OP_256, nullptr},
    {SC_OP_260, ReadRecord<ShopValue3Msg, ReadShopValue3>},
    {SC_OP_261, ReadRecord<ShopValueMsg, ReadShopValue>},
    {SC_OP_262, ReadRecord<DwordByteMsg, ReadDwordByte>},
    {SC_MY_INFO2, ReadRecord<DwordMsg, ReadDwordMsg>},
};

}  // namespace support
