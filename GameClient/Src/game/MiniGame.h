// The fishing game drawn over the lower right corner of the game screen: a cast at a water point, a float
// bobbing by one of seven bite patterns, and a pull with a quick mouse flick. The game server's side
// reaches it through OnStart, OnEnd, SetPattern, SetBite and OnOtherCast.
#pragma once
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class World;
class Sprite;
class ICreature;

enum : BYTE {
    PATTERN_IDLE = 0,
    PATTERN_1 = 1,
    PATTERN_7 = 7,
    PATTERN_PULLED = 8,
};

constexpr WORD FISHING_ITEM = 10385;       // the rod, worn in equipment position 1
constexpr float FISHING_MAX_RANGE = 15.0f;  // farthest cast point from the player
constexpr int FISHING_PULL_PIXELS = 300;    // a flick must go farther than this
constexpr DWORD FISHING_PULL_MS = 1000;     // and take no longer than this
constexpr DWORD FISHING_FRAME_MS = 33;      // animation steps come more than this apart

class CMiniGame {
public:
    static constexpr int CURVE_POINTS = 5;
    static constexpr int PATTERN_ROWS = 9;
    static const DWORD s_adwPattern[PATTERN_ROWS][CURVE_POINTS];

    CMiniGame();
    ~CMiniGame();
    CMiniGame(const CMiniGame&) = delete;
    CMiniGame& operator=(const CMiniGame&) = delete;

    void Init(World* pWorld);
    void LoadSprites();
    void ReleaseSprites();

    // Sends the cast when the player may fish at that point; 1 also while a game runs.
    BOOL Cast(ICreature* pPlayer, const Vector3* pPoint);

    void OnStart(DWORD dwID);
    void OnEnd(DWORD dwID);
    void SetPattern(DWORD dwID, BYTE btPattern);
    void SetBite(int bFlag);
    void OnOtherCast(DWORD dwID, int x, int y);

    // One frame; the active flag.
    int Update(DWORD dwElapsed);
    void Render();

    // The state, for tests.
    int IsActive() const { return m_bActive; }
    int GetBite() const { return m_bBite; }
    BYTE GetPattern() const { return m_btPattern; }
    BYTE GetNextPattern() const { return m_btNextPattern; }
    int GetSegment() const { return m_nSegment; }
    int GetStep() const { return m_nStep; }
    int GetFloatOffset() const { return m_nFloatOffset; }
    int GetWaterOffset1() const { return m_nWaterOffset1; }
    int GetWaterOffset2() const { return m_nWaterOffset2; }
    const DWORD* GetCurve() const { return m_adwCurve; }
    Vector3 GetCastPoint() const { return m_vCastPoint; }

private:
    friend struct CMiniGameTestAccess;

    void ChangePattern(BYTE btPattern);
    void AnimationStep();
    void UpdatePull(DWORD dwElapsed);

    World* m_pWorld = nullptr;
    Sprite* m_pBox = nullptr;
    Sprite* m_pWater = nullptr;
    Sprite* m_pWater2 = nullptr;
    Sprite* m_pFloat = nullptr;
    int m_bActive = 0;
    int m_bBite = 0;
    BYTE m_btPattern = PATTERN_IDLE;
    BYTE m_btNextPattern = PATTERN_IDLE;
    DWORD m_adwCurve[CURVE_POINTS] = {};
    int m_nSegment = 0;
    int m_nStep = 0;
    Vector3 m_vCastPoint;
    float m_fDragStartX = 0, m_fDragStartY = 0;
    float m_fDragEndX = 0, m_fDragEndY = 0;
    int m_bDragging = 0;
    int m_nSpare = 0;
    DWORD m_dwFrameTimer = 0;
    DWORD m_dwDragTime = 0;
    int m_nWaterOffset1 = 0;
    int m_nWaterOffset2 = 0;
    int m_nFloatOffset = 0;
};
