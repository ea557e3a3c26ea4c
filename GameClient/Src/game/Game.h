// The game scene "Game": the running game, the last scene of the chain. It takes over the open
// game-server connection from the character selection, owns the game camera, the World and the packet of
// the message being handled, and runs each frame the network step, the world, the input step, the target
// step and the camera in a fixed order before it draws. The player's quit ends the program; a restart hands
// back to the character selection, which connects again.
#pragma once
#include <string>

#include "net/GameProtocol.h"
#include "net/Packet.h"
#include "app/SceneBase.h"

class Camera;
class World;
class Door;
class ICreature;

namespace GameScene {
constexpr char NEXT_SCENE_RESTART[] = "SelectCharacter";
constexpr char GAME_MODE[] = "[GAME_MODE]";
constexpr float CAMERA_FOV = 55.0f;
constexpr DWORD KEEP_ALIVE_MS = 11500;  // a keep-alive goes out once more than this has gathered
constexpr char SERVER_DISCONNECTED[] = "Server disconnected";
constexpr char BOX_DISCONNECT[] = "DISCONNECT";
constexpr int BOX_OK = 1;
constexpr char BTN_EXIT_RESTART[] = "BTN_EXIT_RESTART";
constexpr char BTN_EXIT_EXIT[] = "BTN_EXIT_EXIT";
constexpr char BTN_MSG_DISCONNECT_OK[] = "BTN_MSG_DISCONNECT_OK";
// The frame-rate check's waits after a level rise and after a fall.
constexpr DWORD FRAME_CHECK_AFTER_RISE_MS = 2000;
constexpr DWORD FRAME_CHECK_AFTER_FALL_MS = 3000;
constexpr int MAX_FRAME_LEVEL = 5;
constexpr char INIT_FAILED[] = "Can not prepare the game.";
}  // namespace GameScene

// Music is on (the options' music switch).
extern int g_bMusicOn;
// The frame-rate level: milliseconds gathered towards the next check, the level (at most 5) and the
// frame rate last measured. Nothing else reads them.
extern DWORD g_dwFrameCheckTime;
extern BYTE g_btFrameLevel;
extern float g_fFrameRate;
// Frame time gathered since the last keep-alive of a game scene; kept across scene objects.
extern DWORD g_dwGameKeepAliveTime;
// "Server disconnected" is still to be shown (once per program run).
extern int g_bShowDisconnect;

class CGame : public CSceneBase {
public:
    using PacketFunc = void (CGame::*)();

    // Null when GlobalMemory refuses.
    static CSceneBase* Create();
    ~CGame() override;

    // 1 when the camera, the world and the own creature exist. Without a camera or a world the scene
    // cannot run: the error box is shown and the next Update ends the program.
    int Init() override;
    int Update(DWORD dwElapsed, std::string* psName) override;
    void Render(DWORD dwElapsed);
    void CheckFrameRate();
    void InitGUI();

    // The network step and the dispatch (GameProcessPacket.cpp).
    void ProcessNetwork(DWORD dwElapsed);
    void ProcessPacket();
    void InitFuncArray();

    // The input step: one GUI event a frame, and only while a zone is loaded, or while the connection
    // is lost so that its box can be answered.
    void ProcessInput(DWORD dwElapsed);
    void OnButtonClick(const char* szName, DWORD dwParam2);
    // Position reports and the chase and attack step.
    void UpdateTarget(DWORD dwElapsed);

    // Whether Init found no camera or no world; Update then ends the program.
    int IsFatal() const { return m_bFatal; }

    // The message handlers, one per type of the dispatch table; the table names those written so far.
    void OnUnknownPacket();
    void OnEnterWorld();
    void OnCharacterAppear();
    void OnCharacterDisappear();
    void OnCharacterMove();
    void OnCharacterCheck();
    void OnMonsterAppear();
    void OnMonsterDisappear();
    void OnMonsterMove();
    void OnChat();
    void OnMonsterHp();
    void OnCharacterHitMonster();
    void OnMonsterHitCharacter();
    void OnCharacterDie();
    void OnMonsterDie();
    void OnWhisper();
    void OnWhisperResult();
    void OnClassLevelUp();
    void OnClassExp();
    void OnLevelUpEffect();
    void OnHp();
    void OnMp();
    void OnTargetHp();
    void OnGroundItemAppear();
    void OnGroundItemDisappear();
    void OnItemAdd();
    void OnItemRemove();
    void OnEquip();
    void OnUnequip();
    void OnCharacterWeapon();
    void OnObsolete55();
    void OnAlreadyConnected();
    void OnMaxHpMp();
    void OnInventoryList();
    void OnCharacterEquip();
    void OnObsolete62();
    void OnOp64();
    void OnMyInfo1();
    void OnNpcList();
    void OnIgnored70();
    void OnCharacterAttack();
    void OnDealRequest();
    void OnDealFinish();
    void OnDealItem();
    void OnDeal81();
    void OnDeal83();
    void OnDealSubmit();
    void OnPartyCreate();
    void OnPartyDestroy();
    void OnPartyJoinResult();
    void OnPartyMemberJoin();
    void OnPartyMemberLeave();
    void OnPartyMemberStats();
    void OnPartyMemberStats2();
    void OnTypeValue();
    void OnTotalLevel();
    void OnAttackRange();
    void OnOp102();
    void OnOp103();
    void OnEquipmentList();
    void OnOp105();
    void OnSkillCast();
    void OnOp108();
    void OnOp109();
    void OnClassExpSet();
    void OnSkillAdd();
    void OnSkillList();
    void OnOp115();
    void OnIdStateList();
    void OnIgnored118();
    void OnStorageList();
    void OnStorageItemAdd();
    void OnStorageItemRemove();
    void OnMount();
    void OnSkillCast2();
    void OnNpcLink();
    void OnMonsterBattle();
    void OnGhost();
    void OnPartyBoard();
    void OnCharacterHitCharacter();
    void OnChatTab0();
    void OnChatTab1();
    void OnChatTab3();
    void OnChatTab4();
    void OnChatTab6();
    void OnWeather();
    void OnPotionEffect();
    void OnCinfoCha();
    void OnOp146();
    void OnPartyInvite();
    void OnJob();
    void OnSystemMessage();
    void OnUseOnTarget();
    void OnCharacterGhost();
    void OnActionLock();
    void OnGuildInfo();
    void OnOp158();
    void OnFriendList();
    void OnFriendAdd();
    void OnFriendRemove();
    void OnFriendChat();
    void OnOp165();
    void OnPetInfo();
    void OnPetSummon();
    void OnPetDismiss();
    void OnPetPower();
    void OnIgnored173();
    void OnPetTarget();
    void OnIgnored175();
    void OnIgnored179();
    void OnIgnored180();
    void OnIgnored182();
    void OnPetRename();
    void OnPetExp();
    void OnDealOpen();
    void OnNameFlagOn();
    void OnNameFlagOff();
    void OnMonsterStatusEffect();
    void OnCashEffect();
    void OnClickLock();
    void OnGuildMemberList();
    void OnMyshopWindow();
    void OnMyshopTitle();
    void OnMyshop204();
    void OnMyshop206();
    void OnMyshopBegin();
    void OnMyshopEnd();
    void OnPersonalshopList();
    void OnPersonalshopState();
    void OnPersonalshop215();
    void OnMyshopPrice();
    void OnChatTab5();
    void OnMonsterAppear2();
    void OnWeight();
    void OnNameColor();
    void OnEntitySpeech();
    void OnIgnored222();
    void OnStorageGold();
    void OnPkMode();
    void OnCastleList();
    void OnWarGuildInfo();
    void OnTax();
    void OnTax235();
    void OnCashShopList();
    void OnCash242();
    void OnChat244();
    void OnColorGuild();
    void OnOp246();
    void OnPointsMessage();
    void OnDisconnectNotice();
    void OnWelcome();
    void OnOp256();
    void OnOp260();
    void OnOp261();
    void OnOp262();
    void OnMyInfo2();

    // The scene's state, read and written directly by its steps and its handlers.
    int m_bQuit = 0;
    int m_bRestart = 0;
    int m_bMapLoaded = 0;
    int m_bActionLock = 0;
    DWORD m_dwShopOwnerID = 0;
    Camera* m_pCamera = nullptr;
    int m_nCameraMode = 1;
    float m_fZoom = 0.0f;
    World* m_pWorld = nullptr;
    WORD m_wMapID = 0xFFFF;
    DWORD m_dwPlayer = 0;
    DWORD m_dwInviterID = 0;
    BYTE m_btMapKind = 0;
    int m_bIndoor = 0;
    int m_bAttacking = 0;
    int m_bChaseStarted = 0;
    DWORD m_dwWeaponItem = 0;
    float m_fAttackRange = 0.0f;
    int m_nPickPhase = 0;
    ICreature* m_pPlayer = nullptr;
    int m_bPicked = 0;
    int m_nFloor = 0;
    Door* m_pPickDoor = nullptr;
    Packet m_Packet;  // the message being handled, read from position 4
    int m_bAttackSent = 0;
    DWORD m_dwAttackTime = 0;
    DWORD m_dwFrameCheckInterval = 0;
    int m_bWelcomeShown = 0;
    PacketFunc m_FuncArray[NUM_PACKET_FUNC] = {};

private:
    CGame();
    void PumpEvent(DWORD dwElapsed);
    void RenderGuiOnly();
    // Shows the error box and marks the scene fatal; 0 for Init.
    int Fail();

    int m_bFatal = 0;
};
