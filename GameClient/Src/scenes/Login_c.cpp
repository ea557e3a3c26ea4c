/*
 * Takes the account and password from the login dialog, sends them to the login server and acts on
 * its reply. Update reads the network, then polls for a GUI event, and only then looks at the quit
 * and success flags. TryLogin connects, sends and sets m_bConnected and m_bWaiting together;
 * ProcessNetwork watches the connection and the waiting time and passes the reply to
 * OnLoginResult, which closes the connection and clears both flags. A lost connection clears only
 * m_bConnected, and TryLogin refuses another attempt while m_bWaiting stays set.
 */
#include "scenes/Login_c.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "net/Client.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Sprite.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "base/SharedTexts.h"
#include "net/Messages.h"
#include "net/PacketEntry.h"
#include "net/PacketReceive.h"
#include "net/Protocol.h"
#include "net/Requests.h"
#include "Platform/System.h"

namespace {

constexpr char LOGIN_MODE[] = "[LOGIN_MODE]";
constexpr char DLG_LOGIN[] = "DLG_LOGIN";
constexpr char DLG_MESSAGEBOX[] = "DLG_MESSAGEBOX";
constexpr char EDT_LOGIN_ID[] = "EDT_LOGIN_ID";
constexpr char EDT_LOGIN_PW[] = "EDT_LOGIN_PW";
constexpr char BTN_LOGIN_YES[] = "BTN_LOGIN_YES";
constexpr char BTN_LOGIN_NO[] = "BTN_LOGIN_NO";

constexpr char BOX_ID[] = "ID";
constexpr char BOX_PASSWORD[] = "PASSWORD";
constexpr char BOX_CANNOT_CONNECT[] = "CANNOT_CONNECT";
constexpr char REPLY_SLOWLY[] = "Reply slowly,finish the connect";
constexpr char ENTER_ID[] = "Please enter your ID";
constexpr char ENTER_PASSWORD[] = "PLease enter your password";
constexpr char NOW_LOGGING[] = "Now logging\xa1\xad";  // "Now logging∼"

// The boxes of the results 0, 1 and 2; success shows none.
constexpr const char* RESULT_TEXTS[] = {"Password error", "Do not agree with the agreement", "The ID does not exist"};

DWORD SystemTickCount() { return Platform::GetTickCount(); }
// One source for the whole program, not one for each scene object; a null in SetTickSource brings
// back the system's.
DWORD (*s_pfnTickCount)() = SystemTickCount;

}  // namespace

std::string LoginBackgroundName(int screenWidth) {
    char name[64];
    std::snprintf(name, sizeof name, Login::BACKGROUND_FORMAT, screenWidth);
    return name;
}

void CLogin::SetTickSource(DWORD (*tickCount)()) { s_pfnTickCount = tickCount ? tickCount : SystemTickCount; }

CSceneBase* CLogin::Create() { return new CLogin; }

// The server address is copied from g_strLoginServer here, so a later change of that global
// reaches only scenes created afterwards.
CLogin::CLogin()
    : m_bInitFailed(0),
      m_bQuit(0),
      m_bSuccess(0),
      m_strServer(g_strLoginServer),
      m_bConnected(0),
      m_bWaiting(0),
      m_dwRequestTime(0) {}

int CLogin::Init() {
    m_pBackground.Reset(MakeComponentAs<Sprite>("Sprite"));
    if (!m_pBackground ||
        !m_pBackground->Load(LoginBackgroundName(g_nScreenWidth).c_str(), g_nScreenWidth, g_nScreenHeight, 0)) {
        // No login dialog over a black window: the box, then the first Update ends the program.
        m_pBackground.Reset();
        m_bInitFailed = 1;
        ShowErrorBox(Login::INIT_FAILED);
        return 0;
    }
    if (g_pGUI) g_pGUI->SetMode(LOGIN_MODE);
    if (g_pMediaPlayer) {
        g_pMediaPlayer->Stop();
        g_pMediaPlayer->Play(Login::MUSIC_KIND, Login::MUSIC_TRACK);
    }
    return 1;
}

int CLogin::Update(DWORD dwElapsedMs, std::string* pNextScene) {
    if (m_bInitFailed) return 0;
    ProcessNetwork();
    if (g_pInput) g_pInput->Update();
    ProcessEvent();
    if (g_pGUI) g_pGUI->Update(dwElapsedMs);
    // Tested before success, so a player who quits in the Update that brings the reply still
    // leaves. In both cases this frame is not drawn.
    if (m_bQuit) return 0;
    if (m_bSuccess) {
        if (pNextScene) *pNextScene = Login::NEXT_SCENE;
        return 1;
    }
    Render();
    return 1;
}

void CLogin::ProcessNetwork() {
    if (!m_bConnected || !g_pClient) return;
    // A failed Receive is turned into a close, so the test below catches both ways of losing the
    // connection.
    if (!g_pClient->Receive()) g_pClient->Close();
    if (!g_pClient->IsConnected()) {
        if (g_pGUI) g_pGUI->MessageBox(SharedTexts::SERVER_DISCONNECTED, SharedTexts::BOX_DISCONNECT, MSGBOX_OK);
        m_bConnected = 0;
    }
    // The unsigned difference stays right when the tick count wraps: a request at 0xFFFFFF00 and a
    // count now of 0x00002700 give 0x2800, or 10240 ms, which is over the limit. Exactly 10000 ms
    // still waits.
    if (m_bWaiting && s_pfnTickCount() - m_dwRequestTime > Login::REPLY_WAIT_MS) {
        // The waiting flag stays set: only the box's OK, which quits, remains.
        if (g_pGUI) g_pGUI->MessageBox(REPLY_SLOWLY, SharedTexts::BOX_DISCONNECT, MSGBOX_OK);
        g_pClient->Close();
        m_bConnected = 0;
    }
    static const PacketEntry<CLogin> handlers[] = {{SC_LOGIN_RESULT, &CLogin::OnLoginResult}};
    ReceiveFrames(*g_pClient, m_Packet, CONSUME_THEN_HANDLE, [this](Packet& packet) {
        DispatchPacket(*this, handlers, packet.GetOpcode());
        return m_bSuccess != 0;
    });
}

void CLogin::ProcessEvent() {
    if (!g_pGUI || !g_pGUI->PollEvent(g_szEventName, &g_nEventType, &g_dwEventParam1, &g_dwEventParam2)) return;
    if (g_nEventType == GUIEVENT_BUTTON_CLICK) OnButtonClick(g_szEventName);
    else if (g_nEventType == GUIEVENT_EDIT_ENTER) OnEditEnter(g_szEventName);
}

void CLogin::Render() {
    if (!g_pScene || !g_pScene->BeginScene()) return;
    if (m_pBackground) m_pBackground->Draw(0, 0);
    if (g_pGUI) g_pGUI->Render();
    g_pScene->EndScene();
}

void CLogin::OnButtonClick(const char* szName) {
    if (!szName) return;
    if (std::strcmp(szName, BTN_LOGIN_YES) == 0) {
        TryLogin();
    } else if (std::strcmp(szName, BTN_LOGIN_NO) == 0) {
        Platform::Sleep(Login::EXIT_WAIT_MS);
        m_bQuit = 1;
    } else if (std::strcmp(szName, SharedTexts::BTN_MSG_DISCONNECT_OK) == 0) {
        m_bQuit = 1;
    }
}

void CLogin::OnEditEnter(const char* szName) {
    if (!szName) return;
    if (std::strcmp(szName, EDT_LOGIN_ID) == 0 || std::strcmp(szName, EDT_LOGIN_PW) == 0) TryLogin();
}

void CLogin::TryLogin() {
    if (!g_pGUI || !g_pClient) return;
    const char* szID = g_pGUI->GetControlText(EDT_LOGIN_ID);
    const char* szPassword = g_pGUI->GetControlText(EDT_LOGIN_PW);
    LOG_ASSERT(szID);
    LOG_ASSERT(szPassword);
    // Enter or a second click during a pending request ends here, so one connection carries one
    // login request.
    if (m_bWaiting) return;
    if (!szID || !*szID) {
        g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
        g_pGUI->MessageBox(ENTER_ID, BOX_ID, MSGBOX_OK);
        return;
    }
    if (!szPassword || !*szPassword) {
        g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
        g_pGUI->MessageBox(ENTER_PASSWORD, BOX_PASSWORD, MSGBOX_OK);
        return;
    }
    // m_bConnected is only ever set together with m_bWaiting, so past the waiting test above it is
    // 0 and a new connection is opened.
    if (!m_bConnected && !g_pClient->Connect(m_strServer.c_str(), LOGIN_SERVER_PORT)) {
        g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
        g_pGUI->ShowDialog(DLG_MESSAGEBOX, 0, 0);
        g_pGUI->MessageBox(SharedTexts::CANNOT_CONNECT, BOX_CANNOT_CONNECT, MSGBOX_OK);
        m_bConnected = 0;
        m_bWaiting = 0;
        return;
    }
    SendLogin(szID, szPassword);

    g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
    g_pGUI->MessageBox(NOW_LOGGING, nullptr, MSGBOX_NONE);
    m_bConnected = 1;
    m_bWaiting = 1;
    // Taken after connecting and sending, so the time those took does not count towards the 10
    // seconds.
    m_dwRequestTime = s_pfnTickCount();
}

void CLogin::OnLoginResult() {
    LoginResultMsg m{};
    ReadLoginResult(m_Packet, m);
    if (g_pClient) g_pClient->Close();
    m_bConnected = 0;
    // With both flags clear before the result is shown, a refused player can confirm again, which
    // opens a new connection.
    m_bWaiting = 0;
    // Copies the session strings out on success, so it has to run before the message is wiped.
    ShowLoginResult(m);
    // The strings stay in their globals only; the received message itself is left as it is.
    ClearSecret(&m, sizeof m);
}

void CLogin::ShowLoginResult(const LoginResultMsg& m) {
    // The text table is tried first, so LOGIN_SUCCESS has to lie above 2. A value that is neither
    // shows no box and leaves m_bSuccess as it is.
    if (m.btResult < std::size(RESULT_TEXTS)) {
        if (g_pGUI) g_pGUI->MessageBox(RESULT_TEXTS[m.btResult], nullptr, MSGBOX_NONE);
    } else if (m.btResult == LOGIN_SUCCESS) {
        g_strSession1 = m.szSession1;
        g_strSession2 = m.szSession2;
        m_bSuccess = 1;
    }
}
