// The game scene's network step and its dispatch table, and the handler of the types that have none.
#include "net/Client.h"
#include "Common/Interface/UInterface.h"
#include "app/ErrLog.h"
#include "game/Game.h"
#include "app/Global.h"
#include "app/SharedTexts.h"
#include "net/PacketReceive.h"
#include "net/Requests.h"

DWORD g_dwGameKeepAliveTime = 0;
int g_bShowDisconnect = 1;

namespace {

// -=-=- 게임 초기화 : Function 생성 성공 -=-=-
constexpr char FUNCTIONS_READY[] =
    "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad : Function \xbb\xfd\xbc\xba \xbc\xba\xb0\xf8 -=-=-";

}  // namespace

// The game server's messages and their handlers; a type whose handler is null keeps OnUnknownPacket.
const PacketEntry<CGame> CGame::s_aPacketTable[] = {
    {SC_ENTER_WORLD, &CGame::OnEnterWorld},
    {SC_CHARACTER_APPEAR, &CGame::OnCharacterAppear},
    {SC_CHARACTER_DISAPPEAR, &CGame::OnCharacterDisappear},
    {SC_CHARACTER_MOVE, &CGame::OnCharacterMove},
    {SC_CHARACTER_CHECK, &CGame::OnCharacterCheck},
    {SC_MONSTER_APPEAR, &CGame::OnMonsterAppear},
    {SC_MONSTER_DISAPPEAR, &CGame::OnMonsterDisappear},
    {SC_MONSTER_MOVE, &CGame::OnMonsterMove},
    {SC_CHAT, nullptr},  // &CGame::OnChat
    {SC_MONSTER_HP, nullptr},  // &CGame::OnMonsterHp
    {SC_CHARACTER_HIT_MONSTER, nullptr},  // &CGame::OnCharacterHitMonster
    {SC_MONSTER_HIT_CHARACTER, nullptr},  // &CGame::OnMonsterHitCharacter
    {SC_CHARACTER_DIE, nullptr},  // &CGame::OnCharacterDie
    {SC_MONSTER_DIE, nullptr},  // &CGame::OnMonsterDie
    {SC_WHISPER, nullptr},  // &CGame::OnWhisper
    {SC_WHISPER_RESULT, nullptr},  // &CGame::OnWhisperResult
    {SC_CLASS_LEVEL_UP, nullptr},  // &CGame::OnClassLevelUp
    {SC_CLASS_EXP, nullptr},  // &CGame::OnClassExp
    {SC_LEVEL_UP_EFFECT, nullptr},  // &CGame::OnLevelUpEffect
    {SC_HP, nullptr},  // &CGame::OnHp
    {SC_MP, nullptr},  // &CGame::OnMp
    {SC_TARGET_HP, nullptr},  // &CGame::OnTargetHp
    {SC_GROUND_ITEM_APPEAR, nullptr},  // &CGame::OnGroundItemAppear
    {SC_GROUND_ITEM_DISAPPEAR, nullptr},  // &CGame::OnGroundItemDisappear
    {SC_ITEM_ADD, nullptr},  // &CGame::OnItemAdd
    {SC_ITEM_REMOVE, nullptr},  // &CGame::OnItemRemove
    {SC_EQUIP, nullptr},  // &CGame::OnEquip
    {SC_UNEQUIP, nullptr},  // &CGame::OnUnequip
    {SC_CHARACTER_WEAPON, nullptr},  // &CGame::OnCharacterWeapon
    {SC_OBSOLETE_55, &CGame::OnObsolete55},
    {SC_ALREADY_CONNECTED, &CGame::OnAlreadyConnected},
    {SC_MAX_HP_MP, nullptr},  // &CGame::OnMaxHpMp
    {SC_INVENTORY_LIST, nullptr},  // &CGame::OnInventoryList
    {SC_CHARACTER_EQUIP, nullptr},  // &CGame::OnCharacterEquip
    {SC_OBSOLETE_62, &CGame::OnObsolete62},
    {SC_OP_64, nullptr},  // &CGame::OnOp64
    {SC_MY_INFO1, nullptr},  // &CGame::OnMyInfo1
    {SC_NPC_LIST, nullptr},  // &CGame::OnNpcList
    {SC_IGNORED_70, &CGame::OnIgnored70},
    {SC_CHARACTER_ATTACK, nullptr},  // &CGame::OnCharacterAttack
    {SC_DEAL_REQUEST, nullptr},  // &CGame::OnDealRequest
    {SC_DEAL_FINISH, nullptr},  // &CGame::OnDealFinish
    {SC_DEAL_ITEM, nullptr},  // &CGame::OnDealItem
    {SC_DEAL_81, nullptr},  // &CGame::OnDeal81
    {SC_DEAL_83, nullptr},  // &CGame::OnDeal83
    {SC_DEAL_SUBMIT, nullptr},  // &CGame::OnDealSubmit
    {SC_PARTY_CREATE, nullptr},  // &CGame::OnPartyCreate
    {SC_PARTY_DESTROY, nullptr},  // &CGame::OnPartyDestroy
    {SC_PARTY_JOIN_RESULT, nullptr},  // &CGame::OnPartyJoinResult
    {SC_PARTY_MEMBER_JOIN, nullptr},  // &CGame::OnPartyMemberJoin
    {SC_PARTY_MEMBER_LEAVE, nullptr},  // &CGame::OnPartyMemberLeave
    {SC_PARTY_MEMBER_STATS, nullptr},  // &CGame::OnPartyMemberStats
    {SC_PARTY_MEMBER_STATS2, nullptr},  // &CGame::OnPartyMemberStats2
    {SC_TYPE_VALUE, nullptr},  // &CGame::OnTypeValue
    {SC_TOTAL_LEVEL, nullptr},  // &CGame::OnTotalLevel
    {SC_ATTACK_RANGE, nullptr},  // &CGame::OnAttackRange
    {SC_OP_102, nullptr},  // &CGame::OnOp102
    {SC_OP_103, &CGame::OnOp103},
    {SC_EQUIPMENT_LIST, nullptr},  // &CGame::OnEquipmentList
    {SC_OP_105, nullptr},  // &CGame::OnOp105
    {SC_SKILL_CAST, nullptr},  // &CGame::OnSkillCast
    {SC_OP_108, nullptr},  // &CGame::OnOp108
    {SC_OP_109, nullptr},  // &CGame::OnOp109
    {SC_CLASS_EXP_SET, nullptr},  // &CGame::OnClassExpSet
    {SC_SKILL_ADD, nullptr},  // &CGame::OnSkillAdd
    {SC_SKILL_LIST, nullptr},  // &CGame::OnSkillList
    {SC_OP_115, nullptr},  // &CGame::OnOp115
    {SC_ID_STATE_LIST, nullptr},  // &CGame::OnIdStateList
    {SC_IGNORED_118, &CGame::OnIgnored118},
    {SC_STORAGE_LIST, nullptr},  // &CGame::OnStorageList
    {SC_STORAGE_ITEM_ADD, nullptr},  // &CGame::OnStorageItemAdd
    {SC_STORAGE_ITEM_REMOVE, nullptr},  // &CGame::OnStorageItemRemove
    {SC_MOUNT, nullptr},  // &CGame::OnMount
    {SC_SKILL_CAST2, nullptr},  // &CGame::OnSkillCast2
    {SC_NPC_LINK, nullptr},  // &CGame::OnNpcLink
    {SC_MONSTER_BATTLE, &CGame::OnMonsterBattle},
    {SC_GHOST, nullptr},  // &CGame::OnGhost
    {SC_PARTY_BOARD, nullptr},  // &CGame::OnPartyBoard
    {SC_CHARACTER_HIT_CHARACTER, nullptr},  // &CGame::OnCharacterHitCharacter
    {SC_CHAT_TAB0, nullptr},  // &CGame::OnChatTab0
    {SC_CHAT_TAB1, nullptr},  // &CGame::OnChatTab1
    {SC_CHAT_TAB3, nullptr},  // &CGame::OnChatTab3
    {SC_CHAT_TAB4, nullptr},  // &CGame::OnChatTab4
    {SC_CHAT_TAB6, nullptr},  // &CGame::OnChatTab6
    {SC_WEATHER, nullptr},  // &CGame::OnWeather
    {SC_POTION_EFFECT, nullptr},  // &CGame::OnPotionEffect
    {SC_CINFO_CHA, nullptr},  // &CGame::OnCinfoCha
    {SC_OP_146, nullptr},  // &CGame::OnOp146
    {SC_PARTY_INVITE, nullptr},  // &CGame::OnPartyInvite
    {SC_JOB, nullptr},  // &CGame::OnJob
    {SC_SYSTEM_MESSAGE, nullptr},  // &CGame::OnSystemMessage
    {SC_USE_ON_TARGET, nullptr},  // &CGame::OnUseOnTarget
    {SC_CHARACTER_GHOST, nullptr},  // &CGame::OnCharacterGhost
    {SC_ACTION_LOCK, nullptr},  // &CGame::OnActionLock
    {SC_GUILD_INFO, nullptr},  // &CGame::OnGuildInfo
    {SC_OP_158, nullptr},  // &CGame::OnOp158
    {SC_FRIEND_LIST, nullptr},  // &CGame::OnFriendList
    {SC_FRIEND_ADD, nullptr},  // &CGame::OnFriendAdd
    {SC_FRIEND_REMOVE, nullptr},  // &CGame::OnFriendRemove
    {SC_FRIEND_CHAT, nullptr},  // &CGame::OnFriendChat
    {SC_OP_165, nullptr},  // &CGame::OnOp165
    {SC_PET_INFO, nullptr},  // &CGame::OnPetInfo
    {SC_PET_SUMMON, nullptr},  // &CGame::OnPetSummon
    {SC_PET_DISMISS, nullptr},  // &CGame::OnPetDismiss
    {SC_PET_POWER, nullptr},  // &CGame::OnPetPower
    {SC_IGNORED_173, nullptr},  // &CGame::OnIgnored173
    {SC_PET_TARGET, nullptr},  // &CGame::OnPetTarget
    {SC_IGNORED_175, nullptr},  // &CGame::OnIgnored175
    {SC_IGNORED_179, nullptr},  // &CGame::OnIgnored179
    {SC_IGNORED_180, nullptr},  // &CGame::OnIgnored180
    {SC_IGNORED_182, nullptr},  // &CGame::OnIgnored182
    {SC_PET_RENAME, nullptr},  // &CGame::OnPetRename
    {SC_PET_EXP, nullptr},  // &CGame::OnPetExp
    {SC_DEAL_OPEN, nullptr},  // &CGame::OnDealOpen
    {SC_NAME_FLAG_ON, nullptr},  // &CGame::OnNameFlagOn
    {SC_NAME_FLAG_OFF, nullptr},  // &CGame::OnNameFlagOff
    {SC_MONSTER_STATUS_EFFECT, nullptr},  // &CGame::OnMonsterStatusEffect
    {SC_CASH_EFFECT, nullptr},  // &CGame::OnCashEffect
    {SC_CLICK_LOCK, nullptr},  // &CGame::OnClickLock
    {SC_GUILD_MEMBER_LIST, nullptr},  // &CGame::OnGuildMemberList
    {SC_MYSHOP_WINDOW, nullptr},  // &CGame::OnMyshopWindow
    {SC_MYSHOP_TITLE, nullptr},  // &CGame::OnMyshopTitle
    {SC_MYSHOP_204, nullptr},  // &CGame::OnMyshop204
    {SC_MYSHOP_206, nullptr},  // &CGame::OnMyshop206
    {SC_MYSHOP_BEGIN, nullptr},  // &CGame::OnMyshopBegin
    {SC_MYSHOP_END, nullptr},  // &CGame::OnMyshopEnd
    {SC_PERSONALSHOP_LIST, nullptr},  // &CGame::OnPersonalshopList
    {SC_PERSONALSHOP_STATE, nullptr},  // &CGame::OnPersonalshopState
    {SC_PERSONALSHOP_215, nullptr},  // &CGame::OnPersonalshop215
    {SC_MYSHOP_PRICE, nullptr},  // &CGame::OnMyshopPrice
    {SC_CHAT_TAB5, nullptr},  // &CGame::OnChatTab5
    {SC_MONSTER_APPEAR2, &CGame::OnMonsterAppear2},
    {SC_WEIGHT, nullptr},  // &CGame::OnWeight
    {SC_NAME_COLOR, nullptr},  // &CGame::OnNameColor
    {SC_ENTITY_SPEECH, &CGame::OnEntitySpeech},
    {SC_IGNORED_222, &CGame::OnIgnored222},
    {SC_STORAGE_GOLD, nullptr},  // &CGame::OnStorageGold
    {SC_PK_MODE, nullptr},  // &CGame::OnPkMode
    {SC_CASTLE_LIST, nullptr},  // &CGame::OnCastleList
    {SC_WAR_GUILD_INFO, nullptr},  // &CGame::OnWarGuildInfo
    {SC_TAX, nullptr},  // &CGame::OnTax
    {SC_TAX_235, nullptr},  // &CGame::OnTax235
    {SC_CASH_SHOP_LIST, nullptr},  // &CGame::OnCashShopList
    {SC_CASH_242, nullptr},  // &CGame::OnCash242
    {SC_CHAT_244, nullptr},  // &CGame::OnChat244
    {SC_COLOR_GUILD, nullptr},  // &CGame::OnColorGuild
    {SC_OP_246, nullptr},  // &CGame::OnOp246
    {SC_POINTS_MESSAGE, nullptr},  // &CGame::OnPointsMessage
    {SC_DISCONNECT_NOTICE, nullptr},  // &CGame::OnDisconnectNotice
    {SC_WELCOME, nullptr},  // &CGame::OnWelcome
    {SC_OP_256, nullptr},  // &CGame::OnOp256
    {SC_OP_260, nullptr},  // &CGame::OnOp260
    {SC_OP_261, nullptr},  // &CGame::OnOp261
    {SC_OP_262, nullptr},  // &CGame::OnOp262
    {SC_MY_INFO2, nullptr},  // &CGame::OnMyInfo2
};

void CGame::ProcessNetwork(DWORD dwElapsed) {
    LOG_ASSERT(g_pClient);
    LOG_ASSERT(g_pGUI);
    if (!g_pClient) return;
    if (!g_pClient->Receive()) g_pClient->Close();
    if (!g_pClient->IsConnected() && g_bShowDisconnect) {
        if (g_pGUI) g_pGUI->MessageBox(SharedTexts::SERVER_DISCONNECTED, SharedTexts::BOX_DISCONNECT, MSGBOX_OK);
        g_bShowDisconnect = 0;
    }
    // A closed connection drops the request; the total starts again all the same.
    if (m_KeepAlive.Tick(dwElapsed)) SendKeepAlive();
    if (g_pClient->GetSendSize() > 0) g_pClient->Flush();
    // Every complete frame, in order; each leaves the receive buffer once its handler has run.
    ReceiveFrames(*g_pClient, m_Packet, HANDLE_THEN_CONSUME, [this](Packet&) {
        ProcessPacket();
        return false;
    });
}

void CGame::ProcessPacket() {
    // The packet logs a size word below 4 itself.
    const WORD wType = m_Packet.GetOpcode();
    if (wType >= NUM_PACKET_FUNC) return;
    // A scene whose Init stopped early has no table yet.
    const PacketFunc handle = m_FuncArray[wType] ? m_FuncArray[wType] : &CGame::OnUnknownPacket;
    (this->*handle)();
}

void CGame::InitFuncArray() {
    for (PacketFunc& handle : m_FuncArray) handle = &CGame::OnUnknownPacket;
    for (const PacketEntry<CGame>& entry : s_aPacketTable)
        if (entry.handle && entry.type < NUM_PACKET_FUNC) m_FuncArray[entry.type] = entry.handle;
    WriteErrLog("%s", FUNCTIONS_READY);
}

bool CGame::HasHandler(WORD wType) const {
    return wType < NUM_PACKET_FUNC && m_FuncArray[wType] && m_FuncArray[wType] != &CGame::OnUnknownPacket;
}

void CGame::OnUnknownPacket() { LOG_ASSERT(0); }
