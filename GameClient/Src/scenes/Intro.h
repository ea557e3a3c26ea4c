// The intro scene "Intro": one full-screen loading picture fades in, the game data that every later scene
// needs is loaded while it is fully visible, the picture fades out and the login scene follows.
#pragma once
#include "Common/ComponentRef.h"
#include "Common/Interface/Sprite.h"
#include "base/SceneBase.h"

namespace Intro {
constexpr int STATE_FADE_IN = 0;
constexpr int STATE_LOADING = 1;
constexpr int STATE_FADE_OUT = 2;
constexpr int STATE_HAND_OVER = 3;
constexpr int STATE_LOGIN = 4;
constexpr DWORD FADE_MS = 1500;
constexpr char PICTURE_FORMAT[] = "Interface/loading-d1-%04d.bmp";  // the screen width
constexpr char NEXT_SCENE[] = "Login";
constexpr int MUSIC_KIND = 0;
constexpr int MUSIC_TRACK = 1;
// The error box of a scene that cannot start.
constexpr char INIT_FAILED[] = "Can not prepare the loading screen.";
}  // namespace Intro

class CIntro : public CSceneBase {
public:
    static CSceneBase* Create();

    // 0, after the error box, when the picture cannot be made or loaded; the first Update then ends the
    // program.
    int Init() override;
    int Update(DWORD dwElapsedMs, std::string* pNextScene) override;

    // For tests.
    int GetState() const { return m_nState; }
    DWORD GetStateTime() const { return m_dwStateTime; }
    Sprite* GetPicture() const { return m_pPicture.Get(); }

private:
    CIntro() = default;
    void Draw();

    ComponentRef<Sprite> m_pPicture;  // empty until made, and when the picture could not be loaded
    bool m_bInitFailed = false;
    int m_nState = Intro::STATE_FADE_IN;
    DWORD m_dwStateTime = 0;
};

// The picture's file name for a screen width: "Interface/loading-d1-0800.bmp".
std::string IntroPictureName(int screenWidth);
// Fills the weapon-trace table and makes and loads the three motion tables. 0 (after the error box)
// when a motion table cannot be loaded; missing trace data is only a warning.
BOOL LoadGameData();
