/*
 * Runs the character selection scene frame by frame. Init builds the stage and connects to the
 * game server; each Update then takes in network frames, one GUI event, the camera producer and
 * the drawing, in that order. Packet and button handlers do not end the scene themselves: they set
 * m_bFatal or m_bEnterGame, which Update reads after drawing. The handlers share m_nSelectedSlot,
 * which is -1 while no character is highlighted, and the producer's mode, which decides what
 * clicks and keys mean.
 */
#include "scenes/SelectCharacter.h"

#include <cstring>
#include <new>

#include "net/Client.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/SoundObject2D.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "base/SharedTexts.h"
#include "net/PacketEntry.h"
#include "net/PacketReceive.h"
#include "net/Requests.h"
#include "Platform/System.h"
#include "scenes/SelectCharProduce.h"
#include "scenes/SelectCharacterTexts.h"

DWORD g_dwSelectKeepAliveTime = 0;
int g_bSelectShowDisconnect = 1;

namespace {

// One HP pair for the whole run: every selection scene and the game scene see the same one.
DWORD s_adwMyHP[2] = {};

// A plain function of the pointer's type, so that it can serve both as the default and as what
// SetSleep restores.
void SystemSleep(DWORD ms) { Platform::Sleep(ms); }
void (*s_pfnSleep)(DWORD) = SystemSleep;

// What a button does when it is clicked (held 0).
struct ButtonAction {
    const char* name;
    // A plain function pointer: the table's lambdas capture nothing and get the scene as their
    // argument, so one static table serves every scene object.
    void (*act)(CSelectCharacter& scene);
};

}  // namespace

// Null puts the system's sleep back, so s_pfnSleep is never null and Update can call it without a
// check.
void CSelectCharacter::SetSleep(void (*sleep)(DWORD)) { s_pfnSleep = sleep ? sleep : SystemSleep; }

CSceneBase* CSelectCharacter::Create() { return new CSelectCharacter; }

CSelectCharacter::CSelectCharacter()
    : m_nSelectedSlot(-1), m_btViewTurn(0), m_fCreateAngle(0.0f), m_apCharacter(nullptr), m_pProduce(nullptr),
      m_bMusicStopped(0), m_btCutState(0), m_dwCutTime(0), m_mStage(), m_vCreatePos(), m_bFatal(0), m_bEnterGame(0),
      m_bInitFailed(0), m_KeepAlive(g_dwSelectKeepAliveTime, SelectCharacter::KEEP_ALIVE_MS) {
    // The pair has static storage, so the pointer stays valid for the game scene after this object
    // is gone. SetOwnCharacter writes through it.
    g_pdwMyHP = s_adwMyHP;
}

CSelectCharacter::~CSelectCharacter() {
    ReleaseStage();
    m_pSelectSound.Reset();
    // The connection stays open: the game scene takes it over.
}

// Null before the slot array exists and for an index outside it, so callers must check the result.
const CharacterSlot* CSelectCharacter::GetSlot(int nSlot) const {
    if (!m_apCharacter || nSlot < 0 || nSlot >= NUM_CHARACTER_SLOT) return nullptr;
    return &m_apCharacter[nSlot];
}

// Returns 0 only when the stage fails. A failed connection still gives 1: the scene runs, and the
// network step finds the client unconnected.
int CSelectCharacter::Init() {
    WriteErrLog("%s", SelectTexts::SCENE_START);
    if (!InitStage()) {
        // Nothing of the scene can run without its stage: the box, then the first Update ends the program.
        m_bInitFailed = 1;
        ShowErrorBox(SelectTexts::STAGE_FAILED);
        return 0;
    }
    m_fCreateAngle = SelectCharacter::CREATE_ANGLE;
    // The reset comes before the connection attempt, because a failed attempt puts up a message
    // box that a later reset could take away.
    if (g_pGUI) g_pGUI->Reset();
    ConnectGameServer();
    m_pSelectSound.Reset(MakeComponentAs<SoundObject2D>("SoundObject2D"));
    return 1;
}

// Returns 0 to end the program and 1 to go on; psName is written only when the game scene is to
// follow. Handlers run before the flags are read, so a flag set by a packet or a click takes
// effect in the same frame, after one last drawing.
int CSelectCharacter::Update(DWORD dwElapsedMs, std::string* psName) {
    if (m_bInitFailed) return 0;
    LOG_ASSERT(psName);
    LOG_ASSERT(g_pClient);
    LOG_ASSERT(g_pGUI);
    LOG_ASSERT(g_pMediaPlayer);
    ProcessNetwork(dwElapsedMs);
    ProcessEvent(dwElapsedMs);
    // A producer's Update gives 0 once it has finished. Only the end of the walk matters here: it
    // leads to the creation camera and the creation GUI. A 0 from another mode changes nothing.
    if (m_pProduce && !m_pProduce->Update(dwElapsedMs) && m_pProduce->GetMode() == Produce::MODE_WALK) {
        SetProduce(Produce::MODE_MAKE);
        if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARCREATE_MODE);
    }
    FollowCamera();
    Render(dwElapsedMs);
    // Tested before m_bEnterGame, so a fatal end wins if both are set. The frame has been drawn by
    // now, and its picture stays up during the wait of 4000 ms.
    if (m_bFatal) {
        s_pfnSleep(SelectCharacter::FATAL_WAIT_MS);
        return 0;
    }
    if (m_bEnterGame) {
        if (psName) *psName = SelectCharacter::NEXT_SCENE;
        return 1;
    }
    // The flag makes this a single Stop rather than one in each frame. CancelCreation and a
    // successful creation clear it, so the next Update stops the player again.
    if (!m_bMusicStopped) {
        if (g_pMediaPlayer) g_pMediaPlayer->Stop();
        m_bMusicStopped = 1;
    }
    return 1;
}

void CSelectCharacter::ProcessNetwork(DWORD dwElapsed) {
    LOG_ASSERT(g_pClient);
    LOG_ASSERT(g_pGUI);
    if (!g_pClient) return;
    // A failed receive closes the connection here, so the test below can report the loss in the
    // same frame. That test also catches a connection that was never made in Init.
    if (!g_pClient->Receive()) g_pClient->Close();
    if (!g_pClient->IsConnected() && g_bSelectShowDisconnect) {
        if (g_pGUI) g_pGUI->MessageBox(SharedTexts::SERVER_DISCONNECTED, SelectTexts::BOX_ERROR, MSGBOX_OK);
        g_bSelectShowDisconnect = 0;
    }
    // Sent before Flush so that the keep-alive can leave in this frame instead of waiting for the
    // next one.
    if (m_KeepAlive.Tick(dwElapsed)) SendKeepAlive();
    g_pClient->Flush();
    // Frames behind SC_ENTER_GAME stay in the receive buffer for the game scene.
    ReceiveFrames(*g_pClient, m_Packet, HANDLE_THEN_CONSUME, [this](Packet&) {
        ProcessPacket();
        return m_bEnterGame != 0;
    });
}

// Calls the member function listed for the packet's opcode. The handlers take no argument and read
// their fields from m_Packet, so a new message needs a row here and a handler that reads the
// fields in order.
void CSelectCharacter::ProcessPacket() {
    using S = CSelectCharacter;
    static const PacketEntry<S> handlers[] = {
        {SC_GAME_LOGIN_RESULT, &S::OnGameLoginResult},
        {SC_CHARACTER_INFO, &S::OnCharacterInfo},
        {SC_ENTER_GAME, &S::OnEnterGame},
        {SC_CHARACTER_LIST, &S::OnCharacterList},
        {SC_CHARACTER_CREATE_MODE, &S::OnCharacterCreateMode},
        {SC_CREATE_CHARACTER_RESULT, &S::OnCreateCharacterResult},
        {SC_DELETE_CHARACTER_RESULT, &S::OnDeleteCharacterResult},
        {SC_ALREADY_CONNECTED, &S::OnAlreadyConnected},
        {SC_ALREADY_CONNECTED_TEXT, &S::OnAlreadyConnectedText},
        {SC_DELETE_GUILD_MASTER_REFUSED, &S::OnDeleteGuildMasterRefused},
    };
    // The packet logs a size word below 4 itself; other types are ignored without a line.
    DispatchPacket(*this, handlers, m_Packet.GetOpcode());
}

void CSelectCharacter::ProcessEvent(DWORD dwElapsed) {
    LOG_ASSERT(g_pGUI);
    LOG_ASSERT(g_pClient);
    if (g_pInput) g_pInput->Update();
    if (!g_pGUI) return;
    // An if and not a loop: at most one GUI event is handled in a frame. Name, type and parameters
    // arrive in globals that the next poll may overwrite.
    if (g_pGUI->PollEvent(g_szEventName, &g_nEventType, &g_dwEventParam1, &g_dwEventParam2)) {
        switch (g_nEventType) {
            case GUIEVENT_BUTTON_CLICK: OnButtonClick(g_szEventName, g_dwEventParam2); break;
            case GUIEVENT_EDIT_ENTER: OnEditEnter(g_szEventName); break;
            case GUIEVENT_KEY_DOWN: OnKeyDown(g_dwEventParam1); break;
            case GUIEVENT_CREATE_CHARACTER: OnCreateCharacter(); break;
            default: break;
        }
    }
    g_pGUI->Update(dwElapsed);
}

// A button reports with dwHeld set while it is down and with 0 when it is clicked. Holding
// BTN_CHARNEWVIEW_L sets m_btViewTurn to 1 and its click sets it back to 0; the zoom control
// likewise zooms in while held and out on the click. Other buttons ignore the held report.
void CSelectCharacter::OnButtonClick(const char* szName, DWORD dwHeld) {
    if (!szName) return;
    if (dwHeld) {
        if (std::strcmp(szName, SelectTexts::BTN_CHARNEWVIEW_L) == 0) m_btViewTurn = 1;
        else if (std::strcmp(szName, SelectTexts::BTN_CHARNEWVIEW_R) == 0) m_btViewTurn = 2;
        else if (std::strcmp(szName, SelectTexts::CHK_CHARNEWVIEW_ZOOM) == 0) ZoomCreation(1);
        return;
    }
    using S = CSelectCharacter;
    // Names are compared exactly and the search stops at the first match; an unknown name does
    // nothing. The sex, hair, face, coat and pants arrows share one action, since RebuildCreation
    // takes the GUI's current choices whichever arrow was used.
    static const ButtonAction actions[] = {
        {"BTN_CHARSEL_CREATE", [](S& s) { s.BeginCreate(); s.ResetSlotAnimations(); }},
        {"BTN_CHARSEL_SELECT", [](S& s) { s.SelectSlot(s.m_nSelectedSlot); }},
        {"BTN_CHARSELECT", [](S& s) { s.SelectSlot(s.m_nSelectedSlot); }},
        {"BTN_CHARSEL_DELETE",
         [](S& s) {
             // A missing GUI or control text gives an empty name, so the question is still well
             // formed. Nothing is deleted here: the request goes out with BTN_MSG_DELETE_YES, for
             // the slot highlighted at that moment.
             const char* szName = g_pGUI ? g_pGUI->GetControlText("TXT_CHARSELINFO_NAME") : nullptr;
             std::string text = std::string(SelectTexts::DELETE_QUESTION) + (szName ? szName : "") +
                                SelectTexts::DELETE_QUESTION_END;
             if (g_pGUI) g_pGUI->MessageBox(text.c_str(), SelectTexts::BOX_DELETE, MSGBOX_YESNO);
             s.ResetSlotAnimations();
         }},
        {"BTN_MSG_DELETE_YES", [](S& s) { SendDeleteCharacter(s.m_nSelectedSlot); }},
        {"BTN_CHARACTER1", [](S& s) { s.SelectSlot(0); }},
        {"BTN_CHARACTER2", [](S& s) { s.SelectSlot(1); }},
        {"BTN_CHARACTER3", [](S& s) { s.SelectSlot(2); }},
        {"BTN_CHARNEW_CANCEL", [](S& s) { s.CancelCreation(); }},
        {"BTN_CHARSEL_CANCEL",
         [](S& s) {
             // Cancel has two meanings. With no slot highlighted it closes the connection and ends
             // the program; with one highlighted it only goes back to the overview, and only while
             // the selection camera is active.
             if (s.m_nSelectedSlot < 0) {
                 if (g_pClient) g_pClient->Close();
                 s.m_bFatal = 1;
             } else if (s.SelectCamera()) {
                 s.ReturnFromSlot();
             }
         }},
        {"BTN_CHARNEW_SEX_L", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_SEX_R", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_HAIR_L", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_HAIR_R", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_FACE_L", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_FACE_R", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_COAT_L", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_COAT_R", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_PANTS_L", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEW_PANTS_R", [](S& s) { s.RebuildCreation(); }},
        {"BTN_CHARNEWVIEW_L", [](S& s) { s.m_btViewTurn = 0; }},
        {"BTN_CHARNEWVIEW_R", [](S& s) { s.m_btViewTurn = 0; }},
        {"CHK_CHARNEWVIEW_ZOOM", [](S& s) { s.ZoomCreation(0); }},
        {"BTN_MSG_ERROR_OK",
         [](S& s) {
             // Update sees the flag later in this same frame, draws, waits and returns 0.
             if (g_pClient) g_pClient->Close();
             s.m_bFatal = 1;
         }},
        {"BTN_MSG_ACCOUNTBLOCK_OK",
         [](S& s) {
             if (g_pClient) g_pClient->Close();
             s.m_bFatal = 1;
         }},
    };
    for (const ButtonAction& action : actions)
        if (std::strcmp(szName, action.name) == 0) {
            action.act(*this);
            return;
        }
}

void CSelectCharacter::OnEditEnter(const char*) {}

void CSelectCharacter::OnKeyDown(DWORD dwKey) {
    // Read once for the Esc branch, which may replace the producer. The code below asks for the
    // mode again rather than using this copy.
    const BYTE btMode = m_pProduce ? m_pProduce->GetMode() : 0;
    if (dwKey == SelectCharacter::KEY_ESC) {
        // Esc cuts the walk short with the same two steps Update takes when the walk ends by
        // itself, and stops the player as well.
        if (btMode == Produce::MODE_WALK) {
            SetProduce(Produce::MODE_MAKE);
            if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARCREATE_MODE);
            if (g_pMediaPlayer) g_pMediaPlayer->Stop();
        } else if (btMode == Produce::MODE_SELECT && m_nSelectedSlot >= 0) {
            ReturnFromSlot();
        }
    }
    if (CSelectCameraProduce* pCamera = SelectCamera()) {
        if (dwKey >= SelectCharacter::KEY_1 && dwKey <= SelectCharacter::KEY_3) {
            // Only the camera moves: no highlight, animation or voice.
            pCamera->m_btSlot = static_cast<BYTE>(dwKey - SelectCharacter::KEY_1);
            // The flag flips, so pressing the same key twice goes there and back. From a clear
            // flag, key 1 (code 2) gives slot 0 and view state 6; pressed again it gives state 7.
            // m_nSelectedSlot is left alone.
            pCamera->m_bView = !pCamera->m_bView;
            pCamera->SetView();
        }
    } else if (m_pProduce && m_pProduce->GetMode() == Produce::MODE_MAKE) {
        if (dwKey == SelectCharacter::KEY_1) ZoomCreation(1);
        else if (dwKey == SelectCharacter::KEY_2) ZoomCreation(0);
    }
}

// The first call for an occupied slot highlights it, and a second call for the same slot asks the
// server to enter the game with it. An empty slot only moves the camera.
void CSelectCharacter::SelectSlot(int nSlot) {
    CSelectCameraProduce* pCamera = SelectCamera();
    // Nothing highlighted arrives here as -1 from the select buttons and is dropped. Without the
    // selection camera, as during the walk or the creation, clicks on slots have no effect.
    if (nSlot < 0 || nSlot >= NUM_CHARACTER_SLOT || !pCamera || !m_apCharacter) return;
    if (!m_apCharacter[nSlot].IsOccupied()) {
        ViewEmptySlot(*pCamera, nSlot);
        return;
    }
    // The scene does not change yet: it waits for SC_ENTER_GAME, whose handler sets m_bEnterGame.
    if (nSlot == m_nSelectedSlot) {
        SendSelectCharacter(nSlot);
        if (g_pGUI) g_pGUI->SetMode(SharedTexts::NONE_MODE);
        return;
    }
    pCamera->m_btSlot = static_cast<BYTE>(nSlot);
    pCamera->m_bView = !pCamera->m_bView;
    pCamera->SetView();
    // The reset comes before SetGreeting, so that the chosen character's greeting is what remains.
    ResetSlotAnimations();
    CharacterSlot& slot = m_apCharacter[nSlot];
    slot.SetGreeting();
    if (m_pSelectSound) m_pSelectSound->Play(slot.IsFemale() ? SelectTexts::VOICE_WOMAN : SelectTexts::VOICE_MAN, 1);
    // From here on, the next click on this slot takes the branch above that enters the game.
    m_nSelectedSlot = nSlot;
}

// The GUI highlights an empty slot for creation: only the camera goes to its place, so that the stage
// shows where the new character will stand rather than the character looked at before.
void CSelectCharacter::ViewEmptySlot(CSelectCameraProduce& camera, int nSlot) {
    // Setting the same state again would start the camera's action from time 0, so a repeated
    // click must stop here.
    if (camera.m_btSlot == nSlot && camera.m_bView) return;  // there already
    camera.m_btSlot = static_cast<BYTE>(nSlot);
    camera.m_bView = 1;  // the state that goes to the slot
    camera.SetView();
}

// The mode test is what makes the cast valid: mode 2 must belong to a CSelectCameraProduce.
// Callers also use the null result to learn that the selection view is not active.
CSelectCameraProduce* CSelectCharacter::SelectCamera() const {
    if (!m_pProduce || m_pProduce->GetMode() != Produce::MODE_SELECT) return nullptr;
    return static_cast<CSelectCameraProduce*>(m_pProduce);
}

void CSelectCharacter::ReturnFromSlot() {
    if (CSelectCameraProduce* pCamera = SelectCamera()) {
        // The camera keeps its slot and only the flag flips, which gives the way back from that
        // slot: for slot 0, state 6 becomes 7.
        pCamera->m_bView = !pCamera->m_bView;
        pCamera->SetView();
    }
    if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
    m_nSelectedSlot = -1;
    ResetSlotAnimations();
}
