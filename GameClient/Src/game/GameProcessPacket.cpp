// The game scene's network step and its dispatch table, and the handler of the types that have none.
#include "net/Client.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "game/Game.h"
#include "base/Global.h"
#include "base/SharedTexts.h"
#include "net/PacketReceive.h"
#include "net/Requests.h"

// Once per call, ProcessNetwork receives bytes, reports a lost connection, keeps the link alive,
// flushes what is waiting to be sent and hands the received frames to ProcessPacket. That picks a
// member function from m_FuncArray by opcode, and the handler reads its fields from the shared
// m_Packet. InitFuncArray has to run first to fill the array from s_aPacketTable; until then an
// empty slot falls back to OnUnknownPacket.
DWORD g_dwGameKeepAliveTime = 0;
// Works as a one-shot: ProcessNetwork runs on every step and would otherwise open the disconnect
// box again each time. Once it is 0, a later loss is announced only if it has been set to 1 again.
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
    {SC_CHAT, &CGame::OnChat},
    {SC_MONSTER_HP, &CGame::OnMonsterHp},
    {SC_CHARACTER_HIT_MONSTER, &CGame::OnCharacterHitMonster},
    {SC_MONSTER_HIT_CHARACTER, &CGame::OnMonsterHitCharacter},
    {SC_CHARACTER_DIE, &CGame::OnCharacterDie},
    {SC_MONSTER_DIE, &CGame::OnMonsterDie},
    {SC_WHISPER, &CGame::OnWhisper},
    {SC_WHISPER_RESULT, &CGame::OnWhisperResult},
    {SC_CLASS_LEVEL_UP, &CGame::OnClassLevelUp},
    {SC_CLASS_EXP, &CGame::OnClassExp},
    {SC_LEVEL_UP_EFFECT, &CGame::OnLevelUpEffect},
    {SC_HP, &CGame::OnHp},
    {SC_MP, &CGame::OnMp},
    {SC_TARGET_HP, &CGame::OnTargetHp},
    {SC_GROUND_ITEM_APPEAR, &CGame::OnGroundItemAppear},
    {SC_GROUND_ITEM_DISAPPEAR, &CGame::OnGroundItemDisappear},
    {SC_ITEM_ADD, &CGame::OnItemAdd},
    {SC_ITEM_REMOVE, &CGame::OnItemRemove},
    {SC_EQUIP, &CGame::OnEquip},
    {SC_UNEQUIP, &CGame::OnUnequip},
    {SC_CHARACTER_WEAPON, &CGame::OnCharacterWeapon},
    {SC_OBSOLETE_55, &CGame::OnObsolete55},
    {SC_ALREADY_CONNECTED, &CGame::OnAlreadyConnected},
    {SC_MAX_HP_MP, &CGame::OnMaxHpMp},
    {SC_INVENTORY_LIST, &CGame::OnInventoryList},
    {SC_CHARACTER_EQUIP, &CGame::OnCharacterEquip},
    {SC_OBSOLETE_62, &CGame::OnObsolete62},
    {SC_OP_64, &CGame::OnOp64},
    {SC_MY_INFO1, &CGame::OnMyInfo1},
    {SC_NPC_LIST, &CGame::OnNpcList},
    {SC_IGNORED_70, &CGame::OnIgnored70},
    {SC_CHARACTER_ATTACK, &CGame::OnCharacterAttack},
    {SC_DEAL_REQUEST, &CGame::OnDealRequest},
    {SC_DEAL_FINISH, &CGame::OnDealFinish},
    {SC_DEAL_ITEM, &CGame::OnDealItem},
    {SC_DEAL_81, &CGame::OnDeal81},
    {SC_DEAL_83, &CGame::OnDeal83},
    {SC_DEAL_SUBMIT, &CGame::OnDealSubmit},
    {SC_PARTY_CREATE, &CGame::OnPartyCreate},
    {SC_PARTY_DESTROY, &CGame::OnPartyDestroy},
    {SC_PARTY_JOIN_RESULT, &CGame::OnPartyJoinResult},
    {SC_PARTY_MEMBER_JOIN, &CGame::OnPartyMemberJoin},
    {SC_PARTY_MEMBER_LEAVE, &CGame::OnPartyMemberLeave},
    {SC_PARTY_MEMBER_STATS, &CGame::OnPartyMemberStats},
    {SC_PARTY_MEMBER_STATS2, &CGame::OnPartyMemberStats2},
    {SC_TYPE_VALUE, &CGame::OnTypeValue},
    {SC_TOTAL_LEVEL, &CGame::OnTotalLevel},
    {SC_ATTACK_RANGE, &CGame::OnAttackRange},
    {SC_OP_102, &CGame::OnOp102},
    {SC_OP_103, &CGame::OnOp103},
    {SC_EQUIPMENT_LIST, &CGame::OnEquipmentList},
    {SC_OP_105, &CGame::OnOp105},
    {SC_SKILL_CAST, &CGame::OnSkillCast},
    {SC_OP_108, &CGame::OnOp108},
    {SC_OP_109, &CGame::OnOp109},
    {SC_CLASS_EXP_SET, &CGame::OnClassExpSet},
    {SC_SKILL_ADD, &CGame::OnSkillAdd},
    {SC_SKILL_LIST, &CGame::OnSkillList},
    {SC_OP_115, &CGame::OnOp115},
    {SC_ID_STATE_LIST, &CGame::OnIdStateList},
    {SC_IGNORED_118, &CGame::OnIgnored118},
    {SC_STORAGE_LIST, &CGame::OnStorageList},
    {SC_STORAGE_ITEM_ADD, &CGame::OnStorageItemAdd},
    {SC_STORAGE_ITEM_REMOVE, &CGame::OnStorageItemRemove},
    {SC_MOUNT, &CGame::OnMount},
    {SC_SKILL_CAST2, &CGame::OnSkillCast2},
    {SC_NPC_LINK, &CGame::OnNpcLink},
    {SC_MONSTER_BATTLE, &CGame::OnMonsterBattle},
    {SC_GHOST, &CGame::OnGhost},
    {SC_PARTY_BOARD, &CGame::OnPartyBoard},
    {SC_CHARACTER_HIT_CHARACTER, &CGame::OnCharacterHitCharacter},
    {SC_CHAT_TAB0, &CGame::OnChatTab0},
    {SC_CHAT_TAB1, &CGame::OnChatTab1},
    {SC_CHAT_TAB3, &CGame::OnChatTab3},
    {SC_CHAT_TAB4, &CGame::OnChatTab4},
    {SC_CHAT_TAB6, &CGame::OnChatTab6},
    {SC_WEATHER, &CGame::OnWeather},
    {SC_POTION_EFFECT, &CGame::OnPotionEffect},
    {SC_CINFO_CHA, &CGame::OnCinfoCha},
    {SC_OP_146, &CGame::OnOp146},
    {SC_PARTY_INVITE, &CGame::OnPartyInvite},
    {SC_JOB, &CGame::OnJob},
    {SC_SYSTEM_MESSAGE, &CGame::OnSystemMessage},
    {SC_USE_ON_TARGET, &CGame::OnUseOnTarget},
    {SC_CHARACTER_GHOST, &CGame::OnCharacterGhost},
    {SC_ACTION_LOCK, &CGame::OnActionLock},
    {SC_GUILD_INFO, &CGame::OnGuildInfo},
    {SC_OP_158, &CGame::OnOp158},
    {SC_FRIEND_LIST, &CGame::OnFriendList},
    {SC_FRIEND_ADD, &CGame::OnFriendAdd},
    {SC_FRIEND_REMOVE, &CGame::OnFriendRemove},
    {SC_FRIEND_CHAT, &CGame::OnFriendChat},
    {SC_OP_165, &CGame::OnOp165},
    {SC_PET_INFO, &CGame::OnPetInfo},
    {SC_PET_SUMMON, &CGame::OnPetSummon},
    {SC_PET_DISMISS, &CGame::OnPetDismiss},
    {SC_PET_POWER, &CGame::OnPetPower},
    {SC_IGNORED_173, &CGame::OnIgnored173},
    {SC_PET_TARGET, &CGame::OnPetTarget},
    {SC_IGNORED_175, &CGame::OnIgnored175},
    {SC_IGNORED_179, &CGame::OnIgnored179},
    {SC_IGNORED_180, &CGame::OnIgnored180},
    {SC_IGNORED_182, &CGame::OnIgnored182},
    {SC_PET_RENAME, &CGame::OnPetRename},
    {SC_PET_EXP, &CGame::OnPetExp},
    {SC_DEAL_OPEN, &CGame::OnDealOpen},
    {SC_NAME_FLAG_ON, &CGame::OnNameFlagOn},
    {SC_NAME_FLAG_OFF, &CGame::OnNameFlagOff},
    {SC_MONSTER_STATUS_EFFECT, &CGame::OnMonsterStatusEffect},
    {SC_CASH_EFFECT, &CGame::OnCashEffect},
    {SC_CLICK_LOCK, &CGame::OnClickLock},
    {SC_GUILD_MEMBER_LIST, &CGame::OnGuildMemberList},
    {SC_MYSHOP_WINDOW, &CGame::OnMyshopWindow},
    {SC_MYSHOP_TITLE, &CGame::OnMyshopTitle},
    {SC_MYSHOP_204, &CGame::OnMyshop204},
    {SC_MYSHOP_206, &CGame::OnMyshop206},
    {SC_MYSHOP_BEGIN, &CGame::OnMyshopBegin},
    {SC_MYSHOP_END, &CGame::OnMyshopEnd},
    {SC_PERSONALSHOP_LIST, &CGame::OnPersonalshopList},
    {SC_PERSONALSHOP_STATE, &CGame::OnPersonalshopState},
    {SC_PERSONALSHOP_215, &CGame::OnPersonalshop215},
    {SC_MYSHOP_PRICE, &CGame::OnMyshopPrice},
    {SC_CHAT_TAB5, &CGame::OnChatTab5},
    {SC_MONSTER_APPEAR2, &CGame::OnMonsterAppear2},
    {SC_WEIGHT, &CGame::OnWeight},
    {SC_NAME_COLOR, &CGame::OnNameColor},
    {SC_ENTITY_SPEECH, &CGame::OnEntitySpeech},
    {SC_IGNORED_222, &CGame::OnIgnored222},
    {SC_STORAGE_GOLD, &CGame::OnStorageGold},
    {SC_PK_MODE, &CGame::OnPkMode},
    {SC_CASTLE_LIST, &CGame::OnCastleList},
    {SC_WAR_GUILD_INFO, &CGame::OnWarGuildInfo},
    {SC_TAX, &CGame::OnTax},
    {SC_TAX_235, &CGame::OnTax235},
    {SC_CASH_SHOP_LIST, &CGame::OnCashShopList},
    {SC_CASH_242, &CGame::OnCash242},
    {SC_CHAT_244, &CGame::OnChat244},
    {SC_COLOR_GUILD, &CGame::OnColorGuild},
    {SC_OP_246, &CGame::OnOp246},
    {SC_POINTS_MESSAGE, &CGame::OnPointsMessage},
    {SC_DISCONNECT_NOTICE, &CGame::OnDisconnectNotice},
    {SC_WELCOME, &CGame::OnWelcome},
    {SC_OP_256, &CGame::OnOp256},
    {SC_OP_260, &CGame::OnOp260},
    {SC_OP_261, &CGame::OnOp261},
    {SC_OP_262, &CGame::OnOp262},
    {SC_MY_INFO2, &CGame::OnMyInfo2},
};

// The order of the steps matters: receiving comes before the connection check, so a failure is
// reported in the same step, and the keep-alive comes before the flush, so it can leave at once. A
// missing client ends the step after the assertion, whereas a missing GUI only costs the message
// box.
void CGame::ProcessNetwork(DWORD dwElapsed) {
    LOG_ASSERT(g_pClient);
    LOG_ASSERT(g_pGUI);
    if (!g_pClient) return;
    // A failed receive closes the connection but does not leave the function, so the check below
    // sees the closed state and the frame loop is still reached.
    if (!g_pClient->Receive()) g_pClient->Close();
    if (!g_pClient->IsConnected() && g_bShowDisconnect) {
        if (g_pGUI) g_pGUI->MessageBox(SharedTexts::SERVER_DISCONNECTED, SharedTexts::BOX_DISCONNECT, MSGBOX_OK);
        // Cleared outside the GUI test, so without a GUI the notice counts as given and is not
        // made up for later.
        g_bShowDisconnect = 0;
    }
    // A closed connection drops the request; the total starts again all the same.
    if (m_KeepAlive.Tick(dwElapsed)) SendKeepAlive();
    // This runs before the frames are handled, so whatever their handlers leave in the send buffer
    // waits for the flush of the next step.
    if (g_pClient->GetSendSize() > 0) g_pClient->Flush();
    // Every complete frame, in order; each leaves the receive buffer once its handler has run.
    ReceiveFrames(*g_pClient, m_Packet, HANDLE_THEN_CONSUME, [this](Packet&) {
        // The lambda ignores its parameter because the frame is already in m_Packet, where
        // ProcessPacket and the handlers read it. The constant false keeps the loop going to the
        // next frame.
        ProcessPacket();
        return false;
    });
}

void CGame::ProcessPacket() {
    // The packet logs a size word below 4 itself.
    const WORD wType = m_Packet.GetOpcode();
    // The opcode comes from the network and becomes an array index, so the largest one let through
    // is NUM_PACKET_FUNC - 1. Larger ones are dropped without a log entry, unlike types inside the
    // range that have no handler.
    if (wType >= NUM_PACKET_FUNC) return;
    // A scene whose Init stopped early has no table yet.
    const PacketFunc handle = m_FuncArray[wType] ? m_FuncArray[wType] : &CGame::OnUnknownPacket;
    (this->*handle)();
}

// Fills the array in two passes, defaults first and table rows second; the other way round, the
// defaults would wipe out the handlers. Calling it again gives the same array.
void CGame::InitFuncArray() {
    for (PacketFunc& handle : m_FuncArray) handle = &CGame::OnUnknownPacket;
    // Rows with a null handler or a type outside the array are skipped, so their slots keep the
    // default or do not exist. If two rows name the same type, the later one wins.
    for (const PacketEntry<CGame>& entry : s_aPacketTable)
        if (entry.handle && entry.type < NUM_PACKET_FUNC) m_FuncArray[entry.type] = entry.handle;
    // Passed as an argument rather than as the format, so a percent sign in the text would not be
    // taken for a conversion.
    WriteErrLog("%s", FUNCTIONS_READY);
}

// The range test has to come first, since short-circuiting is what keeps the index inside the
// array. A null slot, as before InitFuncArray, and the default both count as no handler. A type
// with an empty handler, such as SC_IGNORED_173, still gives true, so the result tells that a type
// is listed, not that it has an effect.
bool CGame::HasHandler(WORD wType) const {
    return wType < NUM_PACKET_FUNC && m_FuncArray[wType] && m_FuncArray[wType] != &CGame::OnUnknownPacket;
}

// Fails its assertion on each call, which marks a type inside the array's range without a usable
// table row. The packet's fields stay unread, yet later messages are not disturbed, because the
// frame is consumed as a whole after the handler returns.
void CGame::OnUnknownPacket() { LOG_ASSERT(0); }
