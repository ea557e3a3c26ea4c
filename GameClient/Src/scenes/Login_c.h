// The login scene "Login": the login dialog over a background picture. The account and password go to
// the login server when the player confirms; the reply's two hand-over strings are kept for the game
// server and the character selection follows. The login connection lives from the confirmation to
// the reply, which is awaited at most 10 seconds.
#pragma once
#include <string>

#include "Common/ComponentRef.h"
#include "Common/Interface/Sprite.h"
#include "net/Packet.h"
#include "base/SceneBase.h"

namespace Login {
constexpr char BACKGROUND_FORMAT[] = "Interface/loginback%04d.bmp";  // the screen width
constexpr char NEXT_SCENE[] = "SelectCharacter";
constexpr DWORD REPLY_WAIT_MS = 10000;
constexpr DWORD EXIT_WAIT_MS = 100;
constexpr int MUSIC_KIND = 0;
constexpr int MUSIC_TRACK = 2;
// The error box of a scene that cannot start.
constexpr char INIT_FAILED[] = "Can not prepare the login screen.";
}  // namespace Login

struct LoginResultMsg;

class CLogin : public CSceneBase {
public:
    static CSceneBase* Create();

    // 0, after the error box, when the background cannot be made or loaded; the login screen and its
    // music then stay off and the first Update ends the program.
    int Init() override;
    int Update(DWORD dwElapsedMs, std::string* pNextScene) override;

    void OnButtonClick(const char* szName);
    void OnEditEnter(const char* szName);
    void OnLoginResult();

    // The tick count the reply wait is measured with (null: the system's); for tests.
    static void SetTickSource(DWORD (*tickCount)());

    // For tests.
    BOOL IsConnected() const { return m_bConnected; }
    BOOL IsWaiting() const { return m_bWaiting; }
    BOOL HasQuit() const { return m_bQuit; }
    BOOL HasSucceeded() const { return m_bSuccess; }
    Sprite* GetBackground() const { return m_pBackground; }
    const Packet& GetPacket() const { return m_Packet; }

private:
    CLogin();
    void ProcessNetwork();
    void ProcessEvent();
    void TryLogin();
    void ShowLoginResult(const LoginResultMsg& m);
    void Render();

    ComponentRef<Sprite> m_pBackground;
    BOOL m_bInitFailed;
    BOOL m_bQuit;
    BOOL m_bSuccess;
    std::string m_strServer;
    BOOL m_bConnected;
    BOOL m_bWaiting;
    DWORD m_dwRequestTime;
    Packet m_Packet;
};

// "Interface/loginback0800.bmp" for a screen width of 800.
std::string LoginBackgroundName(int screenWidth);
