// The game scene's GUI events: the table that gives each event code its action, in the order of the
// codes, and the events that change the scene itself (sound and music, the camera and the NPC view, the
// death option and the ghost timer, names over heads, id states, the own position, a skill cast or an
// attack from the GUI) or hand their parameters back to the GUI. The events that ask the server after
// checks of their own are in GameRequest.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Common/Interface/Camera.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/SoundMgr.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "game/Game.h"
#include "net/Requests.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/Game.cpp"

// The handlers store the sound settings here first and pass them on only if g_pSoundMgr or
// g_pMediaPlayer exists, so a setting isn't lost without a device. The volumes are fractions, not
// the GUI's thousandths: 0.5 is what the GUI calls 500.
int g_bEffectSoundOn = 1;
int g_bSound2On = 1;
float g_fMusicVolume = 0.5f;
float g_fEffectVolume = 0.5f;
char g_szLastFriendRequest[32] = "";

// The values repeat the initialisers above, so a changed default must be changed in both places.
// Only the variables go back: the sound manager and the media player aren't told here, and
// g_bMusicOn, which SwitchMusic sets, isn't touched.
void ResetEventGlobals() {
    g_bEffectSoundOn = 1;
    g_bSound2On = 1;
    g_fMusicVolume = 0.5f;
    g_fEffectVolume = 0.5f;
    g_szLastFriendRequest[0] = '\0';
}

namespace {

constexpr DWORD KEY_LEFT_ALT = 56;
constexpr float PER_MILLE = 0.001f;   // the GUI gives volumes from 0 to 1000
constexpr float MILLE = 1000.0f;
constexpr DWORD DEATH_OPTION_GHOST = 2;
// Ten seconds. The death option starts the timer with it, and OnGhostTimer knows the timer by its
// name when it comes back as an event.
constexpr DWORD GHOST_TIMER_MS = 10000;
constexpr char DLG_YOUANDME[] = "DLG_YOUANDME";
constexpr BYTE ID_STATE_ASKED = 2;
constexpr char POSITION_FORMAT[] = "X : %d, Y : %d";
constexpr DWORD POSITION_COLOUR = 0xff00ff00;

using GuiEvent = CGame::GuiEvent;

// The GUI packs several small values into one parameter, and these five take them apart. From
// 0x12345678, Hi gives 0x1234, Lo16 0x5678, B16 0x34, B8 0x56 and Lo8 0x78. Bits outside the part
// asked for are dropped without notice.
DWORD Hi(DWORD x) { return x >> 16; }
WORD Lo16(DWORD x) { return static_cast<WORD>(x & 0xFFFF); }
BYTE Lo8(DWORD x) { return static_cast<BYTE>(x & 0xFF); }
BYTE B8(DWORD x) { return static_cast<BYTE>((x >> 8) & 0xFF); }
BYTE B16(DWORD x) { return static_cast<BYTE>((x >> 16) & 0xFF); }

// A volume in thousandths, cut toward zero; a volume far out of range cannot overflow the cut.
int PerMille(float fVolume) { return static_cast<int>(std::clamp(fVolume * MILLE, -2.0e9f, 2.0e9f)); }

// Gives a code a row without an action, so that HandlesEvent answers true for it and TakeEvent has
// something to call.
void DoNothing(CGame&, const GuiEvent&) {}

// The view back on the player, facing its way (logged without a player).
void FocusOnPlayer(Camera* pCamera, ICreature* pPlayer) {
    // A missing player is logged, while a missing camera is passed over in silence. Both callers
    // set the camera mode first, so the mode has changed even when the view can't move.
    if (!pPlayer) {
        LOG_ASSERT_MSG(GameScene::NO_ME);
        return;
    }
    if (pCamera) pCamera->FocusOn(pPlayer->GetPosition(), pPlayer->GetDirection(), 0);
}

}  // namespace

// The rows run only from TakeEvent, which has the GUI. Codes ascend, so a code is found by halving.
const CGame::EventEntry CGame::s_aEventTable[] = {
    {GUIEVENT_BUTTON_CLICK, [](CGame& g, const GuiEvent& e) { g.OnButtonClick(e.szName, e.dwParam2); }},
    {GUIEVENT_EDIT_ENTER, DoNothing},
    {GUIEVENT_KEY_DOWN,
     [](CGame& g, const GuiEvent& e) {
         if (e.dwParam1 == KEY_LEFT_ALT && g.m_pWorld) g.m_pWorld->SetShowNames(1);
     }},
    {GUIEVENT_KEY_UP,
     [](CGame& g, const GuiEvent& e) {
         if (e.dwParam1 == KEY_LEFT_ALT && g.m_pWorld) g.m_pWorld->SetShowNames(0);
     }},
    {GUIEVENT_DIALOG_VISIBLE, [](CGame& g, const GuiEvent& e) { g.OnDialogVisible(e.szName, e.dwParam2); }},
    {GUIEVENT_CHAT_ENTER, [](CGame& g, const GuiEvent& e) { g.OnChatEnter(e.dwParam2); }},
    {GUIEVENT_REQUEST_57,
     [](CGame&, const GuiEvent& e) {
         // Each parameter carries two values, one in the bits from 16 up and one in the low byte.
         // With dwParam1 0x00050002 and dwParam2 0x00010003 the call gets 5, 2, 1 and 3. The row
         // for Op51 uses the same layout.
         SendOp57(Hi(e.dwParam1), Lo8(e.dwParam1), B16(e.dwParam2), Lo8(e.dwParam2));
     }},
    {GUIEVENT_REQUEST_56, [](CGame&, const GuiEvent& e) { SendOp56(Hi(e.dwParam1), Lo8(e.dwParam2)); }},
    {GUIEVENT_REQUEST_51,
     [](CGame&, const GuiEvent& e) {
         SendOp51(Hi(e.dwParam1), Lo8(e.dwParam1), B16(e.dwParam2), Lo8(e.dwParam2));
     }},
    {GUIEVENT_REQUEST_45,
     [](CGame&, const GuiEvent& e) { SendOp45(e.dwParam1, B16(e.dwParam2), B8(e.dwParam2), Lo8(e.dwParam2)); }},
    {GUIEVENT_REQUEST_46,
     [](CGame& g, const GuiEvent& e) {
         // While the action lock is set the request is dropped, not kept for later; the row for
         // Op111 follows the same rule.
         if (!g.m_bActionLock) SendOp46(e.dwParam1, Lo8(e.dwParam2));
     }},
    {GUIEVENT_REQUEST_50, [](CGame&, const GuiEvent& e) { SendOp50(Lo8(e.dwParam2)); }},
    {GUIEVENT_REQUEST_51_SHORT, [](CGame&, const GuiEvent& e) { SendOp51Short(Lo8(e.dwParam2)); }},
    {GUIEVENT_ADD_GROUND_OBJECT,
     [](CGame& g, const GuiEvent& e) {
         if (!g.m_pWorld) return;
         g.m_pWorld->AddGroundItem(Hi(e.dwParam1), Lo16(e.dwParam1), static_cast<int>(Hi(e.dwParam2)),
                                   Lo16(e.dwParam2), 0, 0);
     }},
    {GUIEVENT_REQUEST_63, [](CGame&, const GuiEvent& e) { SendOp63(Lo8(e.dwParam1), Lo8(e.dwParam2)); }},
    {GUIEVENT_REQUEST_73, [](CGame&, const GuiEvent& e) { SendOp73(e.dwParam1); }},
    {GUIEVENT_REQUEST_111,
     [](CGame& g, const GuiEvent& e) {
         if (!g.m_bActionLock) SendOp111(e.dwParam1, Lo8(e.dwParam2));
     }},
    {GUIEVENT_REQUEST_114, [](CGame&, const GuiEvent& e) { SendOp114(e.dwParam1); }},
    {GUIEVENT_PICK_UP_NEAREST_ITEM, [](CGame& g, const GuiEvent&) { g.PickUpNearestItem(); }},
    {GUIEVENT_REQUEST_145,
     [](CGame&, const GuiEvent& e) {
         const DWORD dwParam1 = e.dwParam1, dwParam2 = e.dwParam2;
         LOG_ASSERT(dwParam1 > 0 && dwParam2 > 0);
         SendOp145(dwParam1, dwParam2);
     }},
    {GUIEVENT_REQUEST_236, [](CGame&, const GuiEvent& e) { SendOp236(e.dwParam1); }},
    {GUIEVENT_REQUEST_237, [](CGame&, const GuiEvent& e) { SendOp237(e.dwParam1); }},
    {GUIEVENT_REQUEST_238, [](CGame& g, const GuiEvent&) { g.RequestOnSelectedCharacter(SendOp238); }},
    {GUIEVENT_REQUEST_239, [](CGame& g, const GuiEvent&) { g.RequestOnSelectedCharacter(SendOp239); }},
    {GUIEVENT_REQUEST_243, [](CGame&, const GuiEvent& e) { SendOp243(e.dwParam1); }},
    {GUIEVENT_OPEN_CASH_SHOP, [](CGame&, const GuiEvent&) { SendCashShopRequest(); }},
    {GUIEVENT_REQUEST_52, [](CGame&, const GuiEvent& e) { SendOp52(Lo8(e.dwParam2)); }},
    {GUIEVENT_FORWARD_401, [](CGame&, const GuiEvent& e) { g_pGUI->HandleEvent401(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_FORWARD_402, [](CGame&, const GuiEvent& e) { g_pGUI->HandleEvent402(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_REQUEST_258, [](CGame&, const GuiEvent& e) { SendOp258(e.dwParam1); }},
    {GUIEVENT_REQUEST_255, [](CGame&, const GuiEvent& e) { SendOp255(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_REQUEST_259, [](CGame&, const GuiEvent& e) { SendOp259(e.dwParam1); }},
    {GUIEVENT_FORWARD_406, [](CGame&, const GuiEvent& e) { g_pGUI->HandleEvent406(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_FORWARD_407, [](CGame&, const GuiEvent& e) { g_pGUI->HandleEvent407(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_REQUEST_263, [](CGame&, const GuiEvent& e) { SendOp263(e.dwParam1); }},
    {GUIEVENT_FORWARD_409, [](CGame&, const GuiEvent& e) { g_pGUI->HandleEvent409(e.dwParam1); }},
    {GUIEVENT_FORWARD_416, [](CGame&, const GuiEvent& e) { g_pGUI->HandleEvent416(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_REQUEST_69,
     [](CGame&, const GuiEvent& e) { SendOp69(Lo8(e.dwParam1), Hi(e.dwParam1), e.dwParam2); }},
    {GUIEVENT_REQUEST_68,
     [](CGame&, const GuiEvent& e) { SendOp68(Lo8(e.dwParam1), Hi(e.dwParam1), Lo8(e.dwParam2)); }},
    {GUIEVENT_OPEN_NPC_LIST, [](CGame&, const GuiEvent& e) { SendNpcListRequest(Lo16(e.dwParam2)); }},
    {GUIEVENT_QUERY_ID_STATE,
     [](CGame&, const GuiEvent& e) {
         // Looking up with find leaves the map as it is, where the index operator would add an
         // entry for an unknown id. The key is the low 16 bits of dwParam2, an id without an entry
         // is answered as 0, and the GUI gets both of its parameters back whole.
         const auto found = g_mapIDState.find(Lo16(e.dwParam2));
         g_pGUI->AnswerIDState(e.dwParam1, e.dwParam2, found == g_mapIDState.end() ? 0 : found->second);
     }},
    {GUIEVENT_REQUEST_ID_STATE,
     [](CGame&, const GuiEvent& e) {
         SendIdStateRequest(Lo16(e.dwParam1), Lo16(e.dwParam2));
         // The GUI shows the id as asked for; the state map waits for the server's answer.
         g_pGUI->SetIDState(e.dwParam2, ID_STATE_ASKED);
     }},
    {GUIEVENT_OPEN_STORAGE, [](CGame&, const GuiEvent&) { SendStorageOpen(); }},
    {GUIEVENT_REQUEST_124, [](CGame&, const GuiEvent& e) { SendStorage124(e.dwParam1); }},
    {GUIEVENT_REQUEST_125, [](CGame&, const GuiEvent& e) { SendStorage125(e.dwParam1); }},
    {GUIEVENT_REQUEST_224, [](CGame&, const GuiEvent& e) { SendStorage224(e.dwParam2); }},
    {GUIEVENT_REQUEST_225, [](CGame&, const GuiEvent& e) { SendStorage225(e.dwParam2); }},
    {GUIEVENT_REQUEST_176, [](CGame&, const GuiEvent&) { SendOp176(); }},
    {GUIEVENT_REQUEST_78, [](CGame&, const GuiEvent& e) { SendDeal78(e.dwParam1, B16(e.dwParam2), Lo8(e.dwParam2)); }},
    {GUIEVENT_TRADE_ADD_ITEM, [](CGame&, const GuiEvent& e) { SendDeal79(e.dwParam1); }},
    {GUIEVENT_REQUEST_82, [](CGame&, const GuiEvent& e) { SendDeal82(e.dwParam1); }},
    {GUIEVENT_TRADE_SUBMIT, [](CGame&, const GuiEvent&) { SendDealSubmit(); }},
    {GUIEVENT_TRADE_CANCEL, [](CGame&, const GuiEvent&) { SendDealCancel(); }},
    {GUIEVENT_TRADE_REQUEST, [](CGame& g, const GuiEvent&) { g.RequestTrade(); }},
    {GUIEVENT_PARTY_CREATE, [](CGame&, const GuiEvent&) { SendPartyCreate(); }},
    {GUIEVENT_PARTY_DESTROY, [](CGame&, const GuiEvent&) { SendPartyDestroy(); }},
    {GUIEVENT_PARTY_JOIN, [](CGame&, const GuiEvent& e) { SendPartyJoin(e.dwParam1); }},
    {GUIEVENT_PARTY_BANISH, [](CGame& g, const GuiEvent&) { g.AskPartyBanish(); }},
    {GUIEVENT_PARTY_LEAVE, [](CGame&, const GuiEvent&) { SendPartyLeave(); }},
    {GUIEVENT_PARTY_INVITE, [](CGame& g, const GuiEvent& e) { g.InviteToParty(e.dwParam1); }},
    {GUIEVENT_TARGET_CHARACTER,
     [](CGame& g, const GuiEvent& e) {
         // The id is looked up when the event is handled, so a character the world no longer finds
         // gives no target, and the event ends without an attack. The same happens without a world
         // or a player.
         ICreature* pTarget = g.m_pWorld ? g.m_pWorld->FindCharacter(e.dwParam1) : nullptr;
         if (pTarget && g.m_pPlayer) g.m_pPlayer->Attack(pTarget);
     }},
    {GUIEVENT_MUSIC_SWITCH, [](CGame& g, const GuiEvent& e) { g.SwitchMusic(e.dwParam2); }},
    {GUIEVENT_SOUND_SWITCH,
     [](CGame&, const GuiEvent& e) {
         g_bEffectSoundOn = e.dwParam2 != 0;
         if (g_pSoundMgr) g_pSoundMgr->EnableSound(g_bEffectSoundOn);
     }},
    {GUIEVENT_SOUND2_SWITCH,
     [](CGame&, const GuiEvent& e) {
         g_bSound2On = e.dwParam2 != 0;
         if (g_pSoundMgr) g_pSoundMgr->EnableSound2(g_bSound2On);
     }},
    {GUIEVENT_GET_SOUND_SETTINGS,
     [](CGame&, const GuiEvent&) {
         // The volumes go back in the GUI's own unit: the starting 0.5 becomes 500. The state kept
         // in g_bSound2On isn't part of this answer.
         g_pGUI->SetSoundSettings(g_bMusicOn, PerMille(g_fMusicVolume), g_bEffectSoundOn, PerMille(g_fEffectVolume));
     }},
    {GUIEVENT_SET_VOLUME, [](CGame& g, const GuiEvent& e) { g.SetVolume(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_DEATH_OPTION,
     [](CGame&, const GuiEvent& e) {
         // The ghost's timer runs before the server hears of the choice.
         if (e.dwParam1 == DEATH_OPTION_GHOST) g_pGUI->StartTimer(GameScene::TIMER_GHOST, GHOST_TIMER_MS);
         SendDeathOption(Lo8(e.dwParam1));
     }},
    {GUIEVENT_TIMER, [](CGame& g, const GuiEvent& e) { g.OnGhostTimer(e.szName); }},
    {GUIEVENT_CAMERA, [](CGame& g, const GuiEvent& e) { g.OnCameraEvent(e.dwParam1); }},
    {GUIEVENT_FRIEND_ADD, [](CGame& g, const GuiEvent&) { g.AddTargetAsFriend(); }},
    {GUIEVENT_FRIEND_REMOVE,
     [](CGame&, const GuiEvent&) {
         const char* szName = g_pGUI->GetWhisperTarget();
         if (szName && *szName) SendFriendRemove(szName);
     }},
    {GUIEVENT_NOOP_803, DoNothing},
    {GUIEVENT_NOOP_810, DoNothing},
    {GUIEVENT_NOOP_811, DoNothing},
    {GUIEVENT_NOOP_812, DoNothing},
    {GUIEVENT_SHOW_POSITION, [](CGame& g, const GuiEvent&) { g.ShowOwnPosition(); }},
    {GUIEVENT_CAST_SKILL, [](CGame& g, const GuiEvent& e) { g.CastPlayerSkill(e.dwParam1); }},
    {GUIEVENT_CLOSE_ENCHANT, [](CGame&, const GuiEvent&) { g_pGUI->ShowDialog(GameScene::DLG_ENCHANT, 0, 0); }},
    {GUIEVENT_REQUEST_165, [](CGame& g, const GuiEvent&) { g.RequestOnSelectedCreature(SendGuild165); }},
    {GUIEVENT_REQUEST_167, [](CGame& g, const GuiEvent&) { g.RequestGuildMember(); }},
    {GUIEVENT_REQUEST_168, [](CGame&, const GuiEvent&) { SendGuild168(); }},
    {GUIEVENT_GUILD_MEMBER_LIST, [](CGame&, const GuiEvent&) { SendGuildMemberListRequest(); }},
    {GUIEVENT_REQUEST_197, [](CGame& g, const GuiEvent&) { g.RequestOnSelectedCreature(SendGuild197); }},
    {GUIEVENT_REQUEST_198, [](CGame& g, const GuiEvent&) { g.RequestOnSelectedCreature(SendGuild198); }},
    {GUIEVENT_REQUEST_166,
     [](CGame&, const GuiEvent& e) { SendGuild166(e.dwParam1, static_cast<WORD>(Hi(e.dwParam2)), Lo8(e.dwParam2)); }},
    {GUIEVENT_GUILD_CREATE, [](CGame& g, const GuiEvent&) { g.CreateGuild(); }},
    {GUIEVENT_REQUEST_156, [](CGame&, const GuiEvent&) { SendGuild156(); }},
    {GUIEVENT_REQUEST_226, [](CGame&, const GuiEvent& e) { SendPkMode(Lo8(e.dwParam2)); }},
    {GUIEVENT_REQUEST_183, [](CGame&, const GuiEvent&) { SendPet183(); }},
    {GUIEVENT_PET_RENAME, [](CGame& g, const GuiEvent&) { g.RenamePet(); }},
    {GUIEVENT_MYSHOP_OPEN, [](CGame&, const GuiEvent&) { SendMyshopOpen(); }},
    {GUIEVENT_MYSHOP_TITLE, [](CGame& g, const GuiEvent&) { g.SendShopTitle(); }},
    {GUIEVENT_REQUEST_203, [](CGame&, const GuiEvent& e) { SendMyshop203(e.dwParam1, e.dwParam2); }},
    {GUIEVENT_REQUEST_205, [](CGame&, const GuiEvent& e) { SendMyshop205(e.dwParam1); }},
    {GUIEVENT_MYSHOP_START,
     [](CGame& g, const GuiEvent&) {
         SendMyshopBegin();
         g.SendShopTitle();  // the title follows at once
     }},
    {GUIEVENT_MYSHOP_STOP, [](CGame&, const GuiEvent&) { SendMyshopEnd(); }},
    {GUIEVENT_VIEW_PLAYER_SHOP, [](CGame& g, const GuiEvent& e) { g.ViewPlayerShop(e.dwParam1); }},
    {GUIEVENT_REQUEST_213, [](CGame& g, const GuiEvent& e) { g.RequestFromPlayerShop(e.dwParam1); }},
    {GUIEVENT_WAR_GUILD_INFO,
     [](CGame&, const GuiEvent& e) {
         if (e.dwParam1) SendWarGuildInfoRequest(e.dwParam1);
     }},
    {GUIEVENT_CASTLE_LIST, [](CGame&, const GuiEvent&) { SendCastleListRequest(); }},
    {GUIEVENT_TAX_INFO, [](CGame&, const GuiEvent&) { SendTaxRequest(); }},
    {GUIEVENT_REQUEST_234, [](CGame&, const GuiEvent& e) { SendTax234(e.dwParam1); }},
};

namespace {

// lower_bound stops at the first row whose code isn't below nCode. That can be a larger code or
// the end, so both are tested before the row is given out. With codes 3, 5 and 9, a search for 6
// stops at 9 and one for 12 at the end, and both give nullptr. A row out of order could be missed,
// and of two rows with the same code only the first would be found.
const CGame::EventEntry* FindEvent(const CGame::EventEntry* pBegin, const CGame::EventEntry* pEnd, int nCode) {
    const CGame::EventEntry* p = std::lower_bound(
        pBegin, pEnd, nCode, [](const CGame::EventEntry& entry, int code) { return entry.nCode < code; });
    return p != pEnd && p->nCode == nCode ? p : nullptr;
}

}  // namespace

// Uses the same search as TakeEvent, so the two can't disagree about a code, and runs no action.
// True means only that the table has a row, which may be one that does nothing.
bool CGame::HandlesEvent(int nCode) {
    return FindEvent(std::begin(s_aEventTable), std::end(s_aEventTable), nCode) != nullptr;
}

// Takes at most one event per call. PollEvent fills the four event globals, the row is found by
// the code, and its action gets a GuiEvent made from those globals. An event whose code has no row
// has been taken all the same and is dropped.
void CGame::TakeEvent() {
    if (!g_pGUI) return;
    if (!g_pGUI->PollEvent(g_szEventName, &g_nEventType, &g_dwEventParam1, &g_dwEventParam2)) return;
    const EventEntry* pEntry = FindEvent(std::begin(s_aEventTable), std::end(s_aEventTable), g_nEventType);
    // The name goes on as a pointer to the global buffer, not as a copy. An action that needs it
    // after the next poll must copy it.
    if (pEntry) pEntry->pfnHandle(*this, GuiEvent{g_szEventName, g_dwEventParam1, g_dwEventParam2});
}

// The switch is stored before the method can end early, so the GUI is told the right state even if
// no music starts.
void CGame::SwitchMusic(DWORD dwOn) {
    if (!dwOn) {
        g_bMusicOn = 0;
        if (g_pMediaPlayer) g_pMediaPlayer->Stop();
        return;
    }
    g_bMusicOn = 1;
    // A dead player hears nothing until the next zone.
    if (!m_pPlayer || m_pPlayer->GetState() == CREATURE_DEAD) return;
    // While g_bWarCastle is set, its track takes the place of the map's music, and the area sound
    // isn't updated here.
    if (g_bWarCastle) {
        PlayMusic(GameScene::WAR_CASTLE_TRACK);
        return;
    }
    PlayMapMusic();
    const Vector3 vPosition = m_pPlayer->GetPosition();
    UpdateAreaSound(static_cast<int>(vPosition.x), static_cast<int>(vPosition.y));
}

// dwWhich 0 sets the music and 1 the effects; other values change nothing. The GUI's 750 becomes
// 0.75, and this fraction is stored as well as handed to the device, because the settings row
// later turns the stored one back into thousandths.
void CGame::SetVolume(DWORD dwWhich, DWORD dwVolume) {
    const float fVolume = static_cast<float>(dwVolume) * PER_MILLE;
    if (dwWhich == 0) {
        g_fMusicVolume = fVolume;
        if (g_pMediaPlayer) g_pMediaPlayer->SetVolume(fVolume);
    } else if (dwWhich == 1) {
        g_fEffectVolume = fVolume;
        if (g_pSoundMgr) g_pSoundMgr->SetVolume(fVolume);
    }
}

// The event carries a timer's name, and a name other than TIMER_GHOST is ignored. The player may
// have come back to life since the timer was started, so death is checked again before the GUI is
// told.
void CGame::OnGhostTimer(const char* szName) {
    if (!szName || std::strcmp(szName, GameScene::TIMER_GHOST) != 0) return;
    if (!m_pPlayer) {
        LOG_ASSERT_MSG(GameScene::NO_ONE);
        return;
    }
    if (m_pPlayer->IsDead()) g_pGUI->SetPlayerAlive(0);
}

// The NPC view ends when its dialog is hidden.
void CGame::OnDialogVisible(const char* szName, DWORD dwShown) {
    // Three things must hold together: the dialog is DLG_YOUANDME, the event says hidden (dwShown
    // is 0), and the camera is in the NPC view. A hide event that comes after the view has ended
    // therefore changes nothing.
    if (!szName || std::strcmp(szName, DLG_YOUANDME) != 0 || dwShown || m_nCameraMode != CAMERA_MODE_FOCUS) return;
    // The mode is set before the player is checked. FollowPlayer refuses to run in the focus mode,
    // so a mode left set would keep the camera and the mouse stopped even once there is a player
    // again.
    m_nCameraMode = CAMERA_MODE_FOLLOW;
    if (!m_pPlayer) {
        LOG_ASSERT_MSG(GameScene::NO_ME);
        return;
    }
    // g_pGUI is used without a check, here and in the methods around it, because TakeEvent has
    // already found it. A new caller from elsewhere would have to check it first.
    g_pGUI->ShowNpcList(0);
    g_pGUI->ShowStorage(0);
    FocusOnPlayer(m_pCamera, m_pPlayer);
}

// 0: the camera reset, outside the NPC view; 1: leaving the NPC view.
void CGame::OnCameraEvent(DWORD dwWhich) {
    if (dwWhich == 0 && m_nCameraMode != CAMERA_MODE_FOCUS) {
        if (!m_pPlayer) {
            LOG_ASSERT_MSG(GameScene::NO_ME);
            return;
        }
        if (m_pCamera) m_pCamera->ResetView(m_pPlayer->GetPosition());
    } else if (dwWhich == 1 && m_nCameraMode == CAMERA_MODE_FOCUS) {
        // Unlike OnDialogVisible, this leaves the NPC list and the storage as they are and only
        // turns the camera back.
        m_nCameraMode = CAMERA_MODE_FOLLOW;
        FocusOnPlayer(m_pCamera, m_pPlayer);
    }
}

void CGame::ShowOwnPosition() {
    if (!m_pPlayer) {
        LOG_ASSERT_MSG(GameScene::NO_PLAYER);
        return;
    }
    // The coordinates are cut toward zero, so 123.9 shows as 123. The text fits with room to
    // spare: with two ints of full width it needs 32 characters and the closing zero, and the
    // buffer has 64.
    const Vector3 vPosition = m_pPlayer->GetPosition();
    char szText[64];
    std::snprintf(szText, sizeof szText, POSITION_FORMAT, static_cast<int>(vPosition.x),
                  static_cast<int>(vPosition.y));
    g_pGUI->AddChatLine("", szText, POSITION_COLOUR, 0, 0);
}

// The character checks the skill and sends the cast itself.
void CGame::CastPlayerSkill(DWORD dwSkill) {
    LOG_ASSERT(m_pPlayer);
    // Only the low 16 bits of the parameter reach the character as the skill. Without a player no
    // cast is made.
    if (m_pPlayer) m_pPlayer->CastSkill(static_cast<WORD>(dwSkill));
}
