// The character-selection scene "SelectCharacter": it connects to the chosen game server, hands over
// the login reply's two strings, shows the player's three character slots on the selection stage, lets
// the player highlight, enter, delete or create a character, and names the scene "Game" once the
// server lets the chosen character in. The connection stays open for the game scene.
#pragma once
#include <list>
#include <string>

#include "scenes/CharacterSlot.h"
#include "Common/ComponentRef.h"
#include "Common/Interface/Camera.h"
#include "Common/Interface/Light.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/SoundObject2D.h"
#include "Common/Math3D.h"
#include "net/KeepAliveClock.h"
#include "net/Packet.h"
#include "net/Protocol.h"
#include "base/SceneBase.h"

class CSelectCharProduce;
class CSelectCameraProduce;
struct CharacterInfoMsg;
struct CharacterListEntry;

namespace SelectCharacter {
constexpr char NEXT_SCENE[] = "Game";
constexpr DWORD KEEP_ALIVE_MS = 11000;  // a keep-alive goes out once more than this has gathered
constexpr DWORD FATAL_WAIT_MS = 4000;
constexpr int NUM_CUT_GROUP = 7;
// Key codes of the input component: Esc, then the keys 1, 2 and 3 of the main row.
constexpr DWORD KEY_ESC = 1;
constexpr DWORD KEY_1 = 2;
constexpr DWORD KEY_2 = 3;
constexpr DWORD KEY_3 = 4;
constexpr float PI = 3.14159265f;
constexpr float CREATE_ANGLE = PI * 1.1111111f;  // 200 degrees
constexpr float VIEW_TURN_STEP = 0.1f;           // radians a frame while turning
}  // namespace SelectCharacter

// Frame time gathered since the last keep-alive of a selection scene; kept across scene objects.
extern DWORD g_dwSelectKeepAliveTime;
// "Server disconnected" is still to be shown (once per program run).
extern int g_bSelectShowDisconnect;

class CSelectCharacter : public CSceneBase {
public:
    static CSceneBase* Create();
    ~CSelectCharacter() override;

    int Init() override;
    int Update(DWORD dwElapsedMs, std::string* psName) override;

    void Render(DWORD dwElapsed);
    void ProcessNetwork(DWORD dwElapsed);
    void ProcessPacket();
    void ProcessEvent(DWORD dwElapsed);
    void OnButtonClick(const char* szName, DWORD dwHeld);
    void OnEditEnter(const char* szName);
    void OnKeyDown(DWORD dwKey);
    void OnCreateCharacter();

    void SelectSlot(int nSlot);
    void BeginCreate();
    void SetProduce(BYTE btMode);
    void BuildSlot(int nSlot, BOOL bForce);
    void LoadSlotModels(int nSlot, int nKind, const char aszNames[NUM_SLOT_MODEL][64]);
    void ResetSlotAnimations();
    void SetStandingRotations();
    // The stage: light, slot homes, camera, stage and cut models, the stage matrix and the slots.
    BOOL InitStage();
    void ReleaseStage();
    BOOL LoadCutModels();
    BOOL LoadModelGroup(int nGroup, const char* szPrefix, int nCount);
    void ReleaseModelGroup(int nGroup);
    void RenderSlots(DWORD dwElapsed);
    void RenderCutModels(BYTE btState, DWORD dwElapsed);
    void RenderModelGroup(int nGroup, DWORD dwTime);
    // The light at the camera, shining towards slot 1's home.
    void FollowCamera();
    // The cut-model groups drawn for a producer mode and state (indexes in loading order).
    static int CutGroupsOf(BYTE btMode, BYTE btState, int anGroups[2]);
    // The character being created, again from the GUI's current choices.
    void RebuildCreation();

    // Game-server entry and the answers of the game server.
    void ConnectGameServer();
    void OnGameLoginResult();
    void OnCharacterInfo();
    void OnEnterGame();
    void OnCharacterList();
    void OnCharacterCreateMode();
    void OnCreateCharacterResult();
    void OnDeleteCharacterResult();
    void OnAlreadyConnected();
    void OnAlreadyConnectedText();
    void OnDeleteGuildMasterRefused();

    // How the scene waits before it ends the program (null: the system's sleep); for tests.
    static void SetSleep(void (*sleep)(DWORD));

    // For tests.
    int GetSelectedSlot() const { return m_nSelectedSlot; }
    CSelectCharProduce* GetProduce() const { return m_pProduce; }
    const CharacterSlot* GetSlot(int nSlot) const;
    int IsFatal() const { return m_bFatal; }
    int IsEnteringGame() const { return m_bEnterGame; }
    BYTE GetViewTurn() const { return m_btViewTurn; }
    float GetCreateAngle() const { return m_fCreateAngle; }
    int IsMusicStopped() const { return m_bMusicStopped; }
    Camera* GetCamera() const { return m_pCamera; }
    Light* GetLight() const { return m_pLight; }
    const std::list<ComponentRef<Model>>& GetCutGroup(int nGroup) const { return m_alstCutModel[nGroup]; }
    Model* GetStageModel() const { return m_pStageModel; }
    DWORD GetCutTime() const { return m_dwCutTime; }
    // The message being handled, as the network step left it.
    Packet& GetPacket() { return m_Packet; }

private:
    CSelectCharacter();
    CSelectCameraProduce* SelectCamera() const;
    void ViewEmptySlot(CSelectCameraProduce& camera, int nSlot);
    // The one writer of the own character's globals.
    void SetOwnCharacter(const CharacterInfoMsg& m);
    // The GUI gives the kind, looks and job of the own character from its list entry.
    void ShowOwnCharacter(const CharacterInfoMsg& m);
    void ShowListEntry(const CharacterListEntry& entry);
    void ZoomCreation(BOOL bIn);
    void ReturnFromSlot();
    void CancelCreation();

    int m_nSelectedSlot;
    BYTE m_btViewTurn;
    float m_fCreateAngle;
    ComponentRef<Camera> m_pCamera;
    ComponentRef<Light> m_pLight;
    CharacterSlot* m_apCharacter;  // three slots
    CSelectCharProduce* m_pProduce;
    ComponentRef<Model> m_pStageModel;
    ComponentRef<Model> m_pStageLightModel;
    ComponentRef<SoundObject2D> m_pSelectSound;
    int m_bMusicStopped;
    std::list<ComponentRef<Model>> m_alstCutModel[SelectCharacter::NUM_CUT_GROUP];
    BYTE m_btCutState;
    DWORD m_dwCutTime;
    Matrix4 m_mStage;
    Vector3 m_vSlotPos[NUM_CHARACTER_SLOT];
    Vector3 m_vCreatePos;
    int m_bFatal;
    int m_bEnterGame;
    int m_bInitFailed;
    Packet m_Packet;
    KeepAliveClock m_KeepAlive;
};
