// The game scene "Game": the running game, the last scene of the chain. It takes over the open
// game-server connection from the character selection, owns the game camera, the World and the packet of
// the message being handled, and runs each frame the network step, the world, the input step, the target
// step and the camera in a fixed order before it draws. The player's quit ends the program; a restart hands
// back to the character selection, which connects again.
#pragma once
#include <string>

#include "Common/ComponentRef.h"
#include "Common/Interface/Camera.h"
#include "Common/Interface/World.h"
#include "net/GameProtocol.h"
#include "net/KeepAliveClock.h"
#include "net/Packet.h"
#include "net/PacketEntry.h"
#include "base/SceneBase.h"

class Door;
class ICreature;
namespace Platform { struct LocalTime; }

namespace GameScene {
constexpr char NEXT_SCENE_RESTART[] = "SelectCharacter";
constexpr char GAME_MODE[] = "[GAME_MODE]";
constexpr float CAMERA_FOV = 55.0f;
constexpr DWORD KEEP_ALIVE_MS = 11500;  // a keep-alive goes out once more than this has gathered
constexpr char BTN_EXIT_RESTART[] = "BTN_EXIT_RESTART";
constexpr char BTN_EXIT_EXIT[] = "BTN_EXIT_EXIT";
// The frame-rate check's waits after a level rise and after a fall.
constexpr DWORD FRAME_CHECK_AFTER_RISE_MS = 2000;
constexpr DWORD FRAME_CHECK_AFTER_FALL_MS = 3000;
constexpr int MAX_FRAME_LEVEL = 5;
constexpr char INIT_FAILED[] = "Can not prepare the game.";
// The mouse cursors of the world under the mouse.
constexpr char CURSOR_NORMAL[] = "CURSOR_NORMAL";
constexpr char CURSOR_ATTACK[] = "CURSOR_ATTACK";
constexpr char CURSOR_TALK[] = "CURSOR_TALK";
constexpr char CURSOR_HAND[] = "CURSOR_HAND";
constexpr char CURSOR_SELECT[] = "CURSOR_SELECT";
constexpr char CURSOR_DOOR1[] = "CURSOR_DOOR1";
constexpr char CURSOR_DOOR2[] = "CURSOR_DOOR2";
constexpr char CURSOR_NOMOVE[] = "CURSOR_NOMOVE";
// What several of the scene's steps and handlers name.
constexpr WORD WAR_CASTLE_TRACK = 5;  // the castle-war zone's music
constexpr char TIMER_GHOST[] = "TIMER_GHOST";
constexpr char DLG_ENCHANT[] = "DLG_ENCHANT";
constexpr char DLG_DEAL[] = "DLG_DEAL";
constexpr char EDT_PET_NAME[] = "EDT_PET_NAME";
// Assertion texts: 플레이어가 없다, 내가 없다, 없당., sscanf 오류.
constexpr char NO_PLAYER[] = "\xc7\xc3\xb7\xb9\xc0\xcc\xbe\xee\xb0\xa1 \xbe\xf8\xb4\xd9";
constexpr char NO_ME[] = "\xb3\xbb\xb0\xa1 \xbe\xf8\xb4\xd9";
constexpr char NO_ONE[] = "\xbe\xf8\xb4\xe7.";
constexpr char SSCANF_FAILED[] = "sscanf \xbf\xc0\xb7\xf9";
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
// Number of the last screenshot file of this program run (0: none yet).
extern int g_nCaptureNumber;
// The globals above back to a program's start (a process that starts the client more than once).
void ResetGameGlobals();

// GUI events: GameEvent.cpp
// The options' sound settings: effect sounds on, the second sound switch, the volumes from 0 to 1.
extern int g_bEffectSoundOn;
extern int g_bSound2On;
extern float g_fMusicVolume;
extern float g_fEffectVolume;
// The name of the last friend request sent ("" none).
extern char g_szLastFriendRequest[32];
// The globals above back to a program's start.
void ResetEventGlobals();

// Click actions, chase and position reports: GameClick.cpp
// While nonzero, first-button clicks in the world do nothing; the PK mode the server last gave (0 to 3).
extern BYTE g_bClickLock;
extern BYTE g_btPKMode;
// Frame time since the last position report check, and the cell last reported.
extern DWORD g_dwMoveReportTime;
extern int g_nLastCellX;
extern int g_nLastCellY;
// The globals above back to a program's start.
void ResetClickGlobals();
// The attack request for the current target (g_btTargetType 1 or 2, g_dwTargetID); nothing without one.
// The game scene makes it the one SendAttackRequest sends.
void SendTargetAttack();
// Where the own character was placed by the last zone entry (GameZone.cpp).
extern Vector3 g_vPlayerStart;
// The own pet's experience and its maximum as the pet messages last gave them (GamePacketPet.cpp).
extern DWORD g_dwMyPetExp;
extern DWORD g_dwMyPetMaxExp;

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
    // Position reports and the chase and attack step.
    void UpdateTarget(DWORD dwElapsed);

    // Camera, keyboard and picking: GameInput.cpp
    // Mouse zoom and turning, and the sound listener at the camera; every frame.
    void UpdateCameraInput(DWORD dwElapsed);
    // Key turning and zoom, the whisper target and the screenshot key; while no edit box has the focus.
    void ProcessKeyboard(DWORD dwElapsed);
    // The camera on the player, picking and the clicks; while the GUI did not take the mouse.
    void ProcessMouse(DWORD dwElapsed);
    // The camera, the terrain and the area sound on a living player outside the NPC view; false, with
    // nothing done, otherwise. Also while the cursor rests on a window.
    bool FollowPlayer();
    // One kind asked of the world per frame; 0 only at the end of a four-frame cycle that found nothing.
    int PickAll(const Vector3& vPlayer, int nMouseX, int nMouseY);
    // 1 while their kind is under the cursor; with bKeep (or once this cycle found something) only the
    // stored result is shown again.
    int PickCharacter(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep);
    int PickMonster(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep);
    int PickNpc(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep);
    // A ground item, else a function entity, else a door.
    int PickGroundObject(const Vector3& vPlayer, const Vector3& vOrigin, const Vector3& vDirection, int bKeep);

    // Click actions, chase and position reports: GameClick.cpp
    // nFloor counts from 1 (0: the cursor is over no ground); pGround is the ground point under it.
    void OnLeftClick(int nFloor, const Vector3* pGround);
    void OnRightClick();
    void MoveToGround(const Vector3* pGround, ICreature* pPlayer);
    void ChaseTarget();
    // The player's cell and layer to the server.
    void SendPosition();
    // 1 when g_pPickCharacter may be attacked (also the cursor over characters).
    int CanAttackPickedCharacter();
    BOOL IsMyId(DWORD dwID) const { return dwID == m_dwPlayer; }

    // Chat commands, screen capture and NPC map markers: GameChatCommand.cpp
    // Nonzero when the typed line was a command run here; it must then not go out as chat.
    BOOL DoChatCommand(const char* szText);
    // One numbered bitmap of the current frame, announced in the chat.
    void CaptureScreen();
    // A mini-map marker on every NPC that offers a service, once their links are known.
    void AddNpcMapMarkers();

    // Whether Init found no camera or no world; Update then ends the program.
    int IsFatal() const { return m_bFatal; }

    // The scene's state as its steps and handlers left it.
    int IsQuitting() const { return m_bQuit; }
    int IsRestarting() const { return m_bRestart; }
    int IsMapLoaded() const { return m_bMapLoaded; }
    Camera* GetCamera() const { return m_pCamera; }
    World* GetWorld() const { return m_pWorld; }
    int GetCameraMode() const { return m_nCameraMode; }
    WORD GetMapID() const { return m_wMapID; }
    DWORD GetPlayerID() const { return m_dwPlayer; }
    ICreature* GetPlayer() const { return m_pPlayer; }
    Door* GetPickDoor() const { return m_pPickDoor; }
    DWORD GetFrameCheckInterval() const { return m_dwFrameCheckInterval; }
    const Packet& GetPacket() const { return m_Packet; }
    // Whether the type has a handler of its own (else it reaches OnUnknownPacket, or nothing from 266).
    bool HasHandler(WORD wType) const;
    // A GUI event as the event table's rows take it, and a row.
    struct GuiEvent {
        const char* szName;
        DWORD dwParam1;
        DWORD dwParam2;
    };
    struct EventEntry {
        int nCode;
        void (*pfnHandle)(CGame& game, const GuiEvent& event);
    };
    // Whether the GUI event code is in the event table (else the scene drops it).
    static bool HandlesEvent(int nCode);

private:
    // Tests set the state that no step of theirs reaches yet.
    friend struct CGameTestAccess;

    CGame();
    void PumpEvent(DWORD dwElapsed);

    // GUI events: GameEvent.cpp (the table of codes, and the events that change the scene itself) and
    // GameRequest.cpp (the events that ask the server after checks of their own).
    static const EventEntry s_aEventTable[];
    // The frame's one GUI event, handled by its code; a code not in the table is dropped.
    void TakeEvent();
    void OnButtonClick(const char* szName, DWORD dwParam2);
    void OnChatEnter(DWORD dwChannel);
    void AddTargetAsFriend();
    void RequestTrade();
    void AskPartyBanish();
    void InviteToParty(DWORD dwID);
    void PickUpNearestItem();
    // The request on the selected character (a chat line says why not); on any selected creature.
    void RequestOnSelectedCharacter(void (*pfnSend)(DWORD));
    void RequestOnSelectedCreature(void (*pfnSend)(DWORD));
    void RequestGuildMember();
    void CreateGuild();
    void RenamePet();
    void SendShopTitle();
    void ViewPlayerShop(DWORD dwOwnerID);
    void OpenPlayerShop(DWORD dwOwnerID, const char* szTitle);
    void RequestFromPlayerShop(DWORD dwValue);
    void CastPlayerSkill(DWORD dwSkill);
    void SwitchMusic(DWORD dwOn);
    void SetVolume(DWORD dwWhich, DWORD dwVolume);
    void OnGhostTimer(const char* szName);
    void OnDialogVisible(const char* szName, DWORD dwShown);
    void OnCameraEvent(DWORD dwWhich);
    void ShowOwnPosition();

    // The capture at a given local time (GameChatCommand.cpp).
    void CaptureScreenAt(const Platform::LocalTime& time);
    void RenderGuiOnly();
    // Shows the error box and marks the scene fatal; 0 for Init.
    int Fail();

    // The message handlers, one per type of the dispatch table, by theme; the table names those
    // written so far. Types without a handler of their own: GameProcessPacket.cpp.
    void OnUnknownPacket();

    // Entering the world, and the messages kept without effect: GamePacketWorld.cpp
    void OnEnterWorld();
    void OnObsolete55();
    void OnAlreadyConnected();
    void OnObsolete62();
    void OnIgnored70();
    void OnIgnored118();

    // Zones: GameZone.cpp
    // 맵 로드 실패: a zone the World could not load.
    static constexpr char MAP_LOAD_FAILED[] = "\xb8\xca \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
    // Each loads the zone of m_btMapKind; 1 when it is loaded.
    int LoadOutdoorMap(WORD wMapID);
    int LoadIndoorMap(WORD wMapID);
    // The own character at the cell, and the GUI's view of it.
    void CreatePlayer(int nX, int nY, BYTE btLayer);
    // "Map/land%04d.ini": the map's name and its areas.
    void LoadMapSettings(WORD wMapID);
    void ReadMapSettings(const std::string& strText);
    void PlayMapMusic();
    void PlayMusic(WORD wTrack);
    // The area sound of the cell, chosen again on every call.
    void UpdateAreaSound(int nX, int nY);
    // The indoor zone last loaded, so that only the same one again is cleared instead of loaded.
    WORD m_wIndoorMapID = 0xFFFF;
    BYTE m_btIndoorKind = 0;
    // The kind of m_wMapID's full load: the same map of the other outdoor kind loads in full.
    BYTE m_btOutdoorKind = 0;
    // m_bIndoor as the zone before this entry left it.
    int m_bPrevIndoor = 0;

    // Other characters in view: GamePacketCharacter.cpp
    void OnCharacterAppear();
    void OnCharacterDisappear();
    void OnCharacterMove();
    void OnCharacterCheck();
    void OnOp103();

    // Monsters in view: GamePacketMonster.cpp
    void OnMonsterAppear();
    void OnMonsterDisappear();
    void OnMonsterMove();
    void OnMonsterBattle();
    // Both appear forms: the monster made anew under the id (one already there goes first, and the
    // pick with it). The new monster, null when the World could not make it.
    ICreature* RemakeMonster(WORD wID, const MonsterCreateInfo& info);

    // Chat and whispers: GamePacketChat.cpp
    void OnChat();
    void OnWhisper();
    void OnWhisperResult();

    // Attacks, hits and deaths: GamePacketCombat.cpp
    void OnMonsterHp();
    void OnCharacterHitMonster();
    void OnMonsterHitCharacter();
    void OnCharacterDie();
    void OnMonsterDie();
    void OnTargetHp();
    void OnCharacterAttack();
    void OnAttackRange();
    // From one creature toward another: (0, 1, 0) when both stand on the same spot (also the casts').
    static Vector3 FacingOf(ICreature* pFrom, ICreature* pTo);

    // Skill casts and the skill list: GamePacketSkill.cpp
    void OnOp105();
    void OnSkillCast();
    void OnSkillAdd();
    void OnSkillList();
    void OnSkillCast2();

    // The own levels, experience, hit points and mana: GamePacketLevel.cpp
    void OnClassLevelUp();
    void OnClassExp();
    void OnLevelUpEffect();
    void OnHp();
    void OnMp();
    void OnMaxHpMp();
    void OnTypeValue();
    void OnTotalLevel();
    void OnClassExpSet();

    // Ground items, inventory and equipment: GamePacketItem.cpp
    void OnGroundItemAppear();
    void OnGroundItemDisappear();
    void OnItemAdd();
    void OnItemRemove();
    void OnEquip();
    void OnUnequip();
    void OnCharacterWeapon();
    void OnInventoryList();
    void OnCharacterEquip();
    void OnEquipmentList();
    // No message type reaches these two.
    void OnItemRemoveList();
    void OnItemList();

    // The world clock, NPC lists and links, id states and GUI values: GamePacketNpc.cpp
    void OnOp64();
    void OnMyInfo1();
    void OnNpcList();
    void OnOp102();
    void OnOp108();
    void OnOp109();
    void OnOp115();
    void OnIdStateList();
    void OnNpcLink();
    void OnOp262();
    void OnMyInfo2();

    // Trades: GamePacketTrade.cpp
    void OnDealRequest();
    void OnDealFinish();
    void OnDealItem();
    void OnDeal81();
    void OnDeal83();
    void OnDealSubmit();

    // Parties: GamePacketParty.cpp
    void OnPartyCreate();
    void OnPartyDestroy();
    void OnPartyJoinResult();
    void OnPartyMemberJoin();
    void OnPartyMemberLeave();
    void OnPartyMemberStats();
    void OnPartyMemberStats2();

    // Storage: GamePacketStorage.cpp
    void OnStorageList();
    void OnStorageItemAdd();
    void OnStorageItemRemove();
    // The second storage window's list and removal; no table entry names them.
    void OnServerStorageList();
    void OnServerStorageItemRemove();

    // Mounts and ghosts: GamePacketMount.cpp
    void OnMount();
    void OnGhost();

    // The party board, party invitations and hits between characters: GamePacketPartyBoard.cpp
    void OnPartyBoard();
    void OnCharacterHitCharacter();
    void OnPartyInvite();

    // Chat channels and notice lines: GamePacketNotice.cpp
    void OnChatTab0();
    void OnChatTab1();
    void OnChatTab3();
    void OnChatTab4();
    void OnChatTab6();
    void OnSystemMessage();
    void OnChatTab5();
    void OnChat244();
    void OnPointsMessage();
    void OnDisconnectNotice();
    void OnWelcome();

    // Weather and effects on creatures: GamePacketEffect.cpp
    void OnWeather();
    void OnPotionEffect();
    void OnUseOnTarget();
    void OnCharacterGhost();
    void OnMonsterStatusEffect();
    void OnCashEffect();

    // The own character's values, locks, weight and PK mode: GamePacketOwnState.cpp
    void OnCinfoCha();
    void OnOp146();
    void OnJob();
    void OnActionLock();
    void OnClickLock();
    void OnWeight();
    void OnStorageGold();
    void OnPkMode();

    // Guilds, name colours, castles and tax: GamePacketGuild.cpp
    void OnGuildInfo();
    void OnOp158();
    void OnGuildMemberList();
    void OnNameColor();
    void OnCastleList();
    void OnWarGuildInfo();
    void OnTax();
    void OnTax235();
    void OnColorGuild();

    // The friend list: GamePacketFriend.cpp
    void OnFriendList();
    void OnFriendAdd();
    void OnFriendRemove();
    void OnFriendChat();
    void OnOp165();

    // Pets: GamePacketPet.cpp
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

    // The trade window, name flags and personal shops: GamePacketShop.cpp
    void OnDealOpen();
    void OnNameFlagOn();
    void OnNameFlagOff();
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
    void OnOp256();
    void OnOp260();
    void OnOp261();

    // Monsters appearing with a facing, entity speech and a discarded message: GamePacketSpeech.cpp
    void OnMonsterAppear2();
    void OnEntitySpeech();
    void OnIgnored222();

    // The cash shop and two GUI values: GamePacketCash.cpp
    void OnCashShopList();
    void OnCash242();
    void OnOp246();

    // Camera, keyboard and picking: GameInput.cpp
    // A creature kind's result: asked of the world in a full pick (beyond fRange, when above 0, a miss);
    // 1 while it is set.
    using CreaturePick = ICreature* (World::*)(const Vector3&, const Vector3&, const Vector3&);
    int PickCreature(ICreature*& rPick, CreaturePick pfnAsk, float fRange, const Vector3& vPlayer,
                     const Vector3& vOrigin, const Vector3& vDirection, int bKeep);
    // The hover look and the cursor of each kind's stored result.
    void ShowCreatureHover(ICreature* pCreature, const char* szCursor);
    int ShowGroundObjectHover();
    // All six picking results: before a full pick stores what it found, and when a zone's objects go.
    void ClearPicks();
    Vector3 m_vPickOrigin;
    Vector3 m_vPickDirection;
    Vector3 m_vMousePlayer;   // the player's position in the mouse step
    Vector3 m_vGroundPoint;   // under the last first-button click
    int m_bScreenshotKey = 0;  // the key was down in the previous frame

    // Click actions, chase and position reports: GameClick.cpp
    void PickUpItem();
    void SelectMonster();
    void AttackMonster();
    void SelectCharacter();
    void AttackCharacter();
    void TalkToNpc();
    void UseFuncEntity();
    void UseDoor();
    // No target, and the target bar empty.
    void DropTarget();
    // The target is gone: no target, the bar empty, no attack and no chase under way.
    void ForgetGoneTarget();

    // The types and handlers of the dispatch table, which InitFuncArray spreads over m_FuncArray.
    static const PacketEntry<CGame> s_aPacketTable[];

    // The scene's state, read and written by its steps and its handlers.
    int m_bQuit = 0;
    int m_bRestart = 0;
    int m_bMapLoaded = 0;
    int m_bActionLock = 0;
    DWORD m_dwShopOwnerID = 0;
    ComponentRef<Camera> m_pCamera;
    int m_nCameraMode = 1;
    float m_fZoom = 0.0f;
    ComponentRef<World> m_pWorld;
    WORD m_wMapID = 0xFFFF;
    DWORD m_dwPlayer = 0;
    DWORD m_dwInviterID = 0;
    BYTE m_btMapKind = 0;
    int m_bIndoor = 0;
    int m_bAttacking = 0;
    int m_bChaseStarted = 0;
    // The tick has a target of a click to chase or attack; when something else clears the current
    // target (its creature removed, a death, a zone change), the tick forgets it as a gone one.
    int m_bTargetHeld = 0;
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

    int m_bFatal = 0;
    KeepAliveClock m_KeepAlive{g_dwGameKeepAliveTime, GameScene::KEEP_ALIVE_MS};
};
