#include "scenes/Login_c.h"

#include <cstdio>
#include <cstring>

#include "net/Client.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Sprite.h"
#include "Common/Interface/UInterface.h"
#include "app/ErrLog.h"
#include "app/Global.h"
#include "net/PacketReceive.h"
#include "Platform/System.h"
#include "net/Protocol.h"

namespace {

constexpr char LOGIN_MODE[] = "[LOGIN_MODE]";
constexpr char DLG_LOGIN[] = "DLG_LOGIN";
constexpr char DLG_MESSAGEBOX[] = "DLG_MESSAGEBOX";
constexpr char EDT_LOGIN_ID[] = "EDT_LOGIN_ID";
constexpr char EDT_LOGIN_PW[] = "EDT_LOGIN_PW";
constexpr char BTN_LOGIN_YES[] = "BTN_LOGIN_YES";
constexpr char BTN_LOGIN_NO[] = "BTN_LOGIN_NO";
constexpr char BTN_MSG_DISCONNECT_OK[] = "BTN_MSG_DISCONNECT_OK";

constexpr char BOX_DISCONNECT[] = "DISCONNECT";
constexpr char BOX_ID[] = "ID";
constexpr char BOX_PASSWORD[] = "PASSWORD";
constexpr char BOX_CANNOT_CONNECT[] = "CANNOT_CONNECT";
constexpr char SERVER_DISCONNECTED[] = "Server disconnected";
constexpr char REPLY_SLOWLY[] = "Reply slowly,finish the connect";
constexpr char ENTER_ID[] = "Please enter your ID";
constexpr char ENTER_PASSWORD[] = "PLease enter your password";
constexpr char CANNOT_CONNECT[] = "Can not connect to the game server";
constexpr char NOW_LOGGING[] = "Now logging\xa1\xad";  // "Now logging∼"

// The boxes of the results 0, 1 and 2; success shows none.
constexpr const char* RESULT_TEXTS[] = {"Password error", "Do not agree with the agreement", "The ID does not exist"};

constexpr int BOX_NO_BUTTON = 0;
constexpr int BOX_OK = 1;

DWORD SystemTickCount() { return Platform::GetTickCount(); }
DWORD (*s_pfnTickCount)() = SystemTickCount;

}  // namespace

std::string LoginBackgroundName(int screenWidth) {
    char name[64];
    std::snprintf(name, sizeof name, Login::BACKGROUND_FORMAT, screenWidth);
    return name;
}

void ClearSecret(void* pData, size_t nSize) {
    // Volatile stores, so that clearing a buffer about to go out of use is not optimised away.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(pData);
    for (size_t i = 0; i < nSize; ++i) p[i] = 0;
}

void ClearSecret(Packet& packet) {
    ClearSecret(packet.m_btBuffer, sizeof packet.m_btBuffer);
    packet.m_nReadPos = 4;
}

void ClearSecret(std::string& text) {
    if (!text.empty()) ClearSecret(text.data(), text.size());
    text.clear();
}

void CLogin::SetTickSource(DWORD (*tickCount)()) { s_pfnTickCount = tickCount ? tickCount : SystemTickCount; }

CSceneBase* CLogin::Create() { return new CLogin; }

CLogin::CLogin()
    : m_pBackground(nullptr), m_bQuit(0), m_bSuccess(0), m_strServer(g_strLoginServer), m_bConnected(0),
      m_bWaiting(0), m_dwRequestTime(0) {}

CLogin::~CLogin() {
    if (m_pBackground) m_pBackground->Release();
    m_pBackground = nullptr;
}

int CLogin::Init() {
    int nResult = 1;
    if (m_pBackground) m_pBackground->Release();
    m_pBackground = MakeComponentAs<Sprite>("Sprite");
    if (!m_pBackground ||
        !m_pBackground->Load(LoginBackgroundName(g_nScreenWidth).c_str(), g_nScreenWidth, g_nScreenHeight, 0)) {
        // Without its picture the login dialog still shows, over a blank screen.
        WriteErrLog("Can not load %s", LoginBackgroundName(g_nScreenWidth).c_str());
        if (m_pBackground) m_pBackground->Release();
        m_pBackground = nullptr;
        nResult = 0;
    }
    if (g_pGUI) g_pGUI->SetMode(LOGIN_MODE);
    if (g_pMediaPlayer) {
        g_pMediaPlayer->Stop();
        g_pMediaPlayer->Play(Login::MUSIC_KIND, Login::MUSIC_TRACK);
    }
    return nResult;
}

int CLogin::Update(DWORD dwElapsedMs, std::string* pNextScene) {
    ProcessNetwork();
    if (g_pInput) g_pInput->Update();
    ProcessEvent();
    if (g_pGUI) g_pGUI->Update(dwElapsedMs);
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
    if (!g_pClient->Receive()) g_pClient->Close();
    if (!g_pClient->IsConnected()) {
        if (g_pGUI) g_pGUI->MessageBox(SERVER_DISCONNECTED, BOX_DISCONNECT, BOX_OK);
        m_bConnected = 0;
    }
    if (m_bWaiting && s_pfnTickCount() - m_dwRequestTime > Login::REPLY_WAIT_MS) {
        // The waiting flag stays set: only the box's OK, which quits, remains.
        if (g_pGUI) g_pGUI->MessageBox(REPLY_SLOWLY, BOX_DISCONNECT, BOX_OK);
        g_pClient->Close();
        m_bConnected = 0;
    }
    ReceiveFrames(*g_pClient, m_Packet, CONSUME_THEN_HANDLE, [this](Packet& packet) {
        if (packet.GetOpcode() == SC_LOGIN_RESULT) OnLoginResult();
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
    } else if (std::strcmp(szName, BTN_MSG_DISCONNECT_OK) == 0) {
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
    if (m_bWaiting) return;
    if (!szID || !*szID) {
        g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
        g_pGUI->MessageBox(ENTER_ID, BOX_ID, BOX_OK);
        return;
    }
    if (!szPassword || !*szPassword) {
        g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
        g_pGUI->MessageBox(ENTER_PASSWORD, BOX_PASSWORD, BOX_OK);
        return;
    }
    if (!m_bConnected && !g_pClient->Connect(m_strServer.c_str(), LOGIN_SERVER_PORT)) {
        g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
        g_pGUI->ShowDialog(DLG_MESSAGEBOX, 0, 0);
        g_pGUI->MessageBox(CANNOT_CONNECT, BOX_CANNOT_CONNECT, BOX_OK);
        m_bConnected = 0;
        m_bWaiting = 0;
        return;
    }
    // A packet of its own, cleared once sent: the password stays in no buffer of the scene.
    Packet* pRequest = new Packet;
    pRequest->Begin(CS_LOGIN).WriteString(szID).WriteString(szPassword);
    g_pClient->Send(pRequest->GetBuffer(), pRequest->GetSize());
    ClearSecret(*pRequest);
    delete pRequest;

    g_pGUI->ShowDialog(DLG_LOGIN, 1, 0);
    g_pGUI->MessageBox(NOW_LOGGING, nullptr, BOX_NO_BUTTON);
    m_bConnected = 1;
    m_bWaiting = 1;
    m_dwRequestTime = s_pfnTickCount();
}

void CLogin::OnLoginResult() {
    BYTE btResult = 0;
    m_Packet.ReadByte(btResult);
    char szSession1[256] = {};
    char szSession2[256] = {};
    if (btResult == LOGIN_SUCCESS) m_Packet.ReadString(szSession1).ReadString(szSession2);

    if (g_pClient) g_pClient->Close();
    m_bConnected = 0;
    m_bWaiting = 0;

    if (btResult < sizeof RESULT_TEXTS / sizeof RESULT_TEXTS[0]) {
        if (g_pGUI) g_pGUI->MessageBox(RESULT_TEXTS[btResult], nullptr, BOX_NO_BUTTON);
    } else if (btResult == LOGIN_SUCCESS) {
        g_strSession1 = szSession1;
        g_strSession2 = szSession2;
        m_bSuccess = 1;
    }
    ClearSecret(szSession1, sizeof szSession1);
    ClearSecret(szSession2, sizeof szSession2);
    ClearSecret(m_Packet);
}
