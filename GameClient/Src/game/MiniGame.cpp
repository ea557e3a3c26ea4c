/*
 * Runs the own player's fishing game: the cast, a small animated picture at the lower right of the
 * screen, and a quick mouse drag that pulls the rod. Cast checks the player and sends the request,
 * but the game becomes active in OnStart; from then until OnEnd, Update reads the mouse and moves
 * the picture, which Render draws. SetPattern queues a movement curve for Update's next frame
 * step, while a pull or the end of a bite switches the curve at once. Init comes first, as it
 * supplies the world and the sprites.
 */
#include "game/MiniGame.h"

#include <cmath>
#include <cstring>

#include "Common/Component.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/Sprite.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "net/GameProtocol.h"
#include "net/Requests.h"

namespace {

// "비트맵 파일 로드 실패"
constexpr char BITMAP_FAILED[] = "\xba\xf1\xc6\xae\xb8\xca \xc6\xc4\xc0\xcf \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
// "tga 파일 로드 실패"
constexpr char TGA_FAILED[] = "tga \xc6\xc4\xc0\xcf \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
// "물을 향해 낚시대를 던져주세요"
constexpr char THROW_AT_WATER[] =
    "\xb9\xb0\xc0\xbb \xc7\xe2\xc7\xd8 \xb3\xac\xbd\xc3\xb4\xeb\xb8\xa6 \xb4\xf8\xc1\xae\xc1\xd6\xbc\xbc\xbf\xe4";
// "캐릭터가 없다"
constexpr char NO_CHARACTER[] = "\xc4\xb3\xb8\xaf\xc5\xcd\xb0\xa1 \xbe\xf8\xb4\xd9";
// "낚시대를 당겼습니다!"
constexpr char PULLED[] = "\xb3\xac\xbd\xc3\xb4\xeb\xb8\xa6 \xb4\xe7\xb0\xe5\xbd\xc0\xb4\xcf\xb4\xd9!";

constexpr DWORD CHAT_GREEN = 0xff00ff00;
constexpr int WATER_SPAN = 172;  // the water pictures are drawn 172 wide from offsets 0 to 172

void AddChatLine(const char* text) {
    if (g_pGUI) g_pGUI->AddChatLine("", text, CHAT_GREEN, 0, 0);
}

}  // namespace

// Five points make four segments. AnimationStep uses the difference between neighbouring points,
// so their absolute height has no effect.
const DWORD CMiniGame::s_adwPattern[PATTERN_ROWS][CURVE_POINTS] = {
    {3, 4, 5, 4, 3},  {3, 4, 5, 9, 10}, {3, 6, 4, 6, 8}, {3, 2, 1, 8, 3}, {3, 2, 5, 3, 8},
    {3, 1, 2, 1, 9},  {3, 4, 3, 4, 5},  {3, 4, 5, 6, 7}, {2, 13, 11, 5, 3},
};

CMiniGame::CMiniGame() { std::memcpy(m_adwCurve, s_adwPattern[PATTERN_IDLE], sizeof m_adwCurve); }

CMiniGame::~CMiniGame() { ReleaseSprites(); }

// The world is borrowed: the destructor releases the sprites and leaves the world alone.
void CMiniGame::Init(World* pWorld) {
    LOG_ASSERT(pWorld);
    m_pWorld = pWorld;
    LoadSprites();
}

// Stops at the first failure, so the pictures after it stay unloaded; Render tests each pointer
// and draws what there is.
void CMiniGame::LoadSprites() {
    struct SpriteFile {
        Sprite** ppSprite;
        const char* szMember;
        const char* szFile;
        int nWidth, nHeight;
        const char* szFailure;
    };
    const SpriteFile files[] = {
        {&m_pBox, "m_pBox", "Interface/FishBox.bmp", 180, 137, BITMAP_FAILED},
        {&m_pWater, "m_pWater", "Interface/FishWater.tga", 344, 65, TGA_FAILED},
        {&m_pWater2, "m_pWater2", "Interface/FishWater2.tga", 344, 65, TGA_FAILED},
        {&m_pFloat, "m_pFloat", "Interface/FishFloat.tga", 172, 129, TGA_FAILED},
    };
    for (const SpriteFile& file : files) {
        *file.ppSprite = MakeComponentAs<Sprite>("Sprite");
        if (!*file.ppSprite) {
            WriteAssertLog(LOG_SOURCE, __LINE__, "%s", file.szMember);
            return;
        }
        if (!(*file.ppSprite)->Load(file.szFile, file.nWidth, file.nHeight, 0)) {
            LOG_ASSERT_MSG(file.szFailure);
            (*file.ppSprite)->Release();
            *file.ppSprite = nullptr;
            return;
        }
    }
}

void CMiniGame::ReleaseSprites() {
    for (Sprite** ppSprite : {&m_pBox, &m_pWater, &m_pWater2, &m_pFloat}) {
        if (*ppSprite) (*ppSprite)->Release();
        *ppSprite = nullptr;
    }
}

// Returns 1 without sending anything when a game is already running, and 0 when the cast is
// refused. Of the refusals, only a point above height 0 gives the player a chat line.
BOOL CMiniGame::Cast(ICreature* pPlayer, const Vector3* pPoint) {
    LOG_ASSERT(m_pWorld);
    if (m_bActive) return 1;
    // Without a player or a point there is nothing to cast from or at.
    LOG_ASSERT(pPlayer);
    LOG_ASSERT(pPoint);
    if (!pPlayer || !pPoint) return 0;
    const int nState = pPlayer->GetState();
    if (nState == CREATURE_ATTACK || nState == CREATURE_DEAD) return 0;
    if (pPlayer->IsMounted()) return 0;
    if (!g_pGUI || g_pGUI->GetEquippedItem(1) != FISHING_ITEM) return 0;
    if (pPlayer->GetWeaponClass() != 0) return 0;
    if ((*pPoint - pPlayer->GetPosition()).Length() > FISHING_MAX_RANGE) return 0;
    if (pPoint->z > 0.0f) {
        AddChatLine(THROW_AT_WATER);
        return 0;
    }
    // Kept because OnStart later turns the character towards this point.
    m_vCastPoint = *pPoint;
    SendFishing(FISHING_CAST);
    SendFishingPoint(m_vCastPoint.x, m_vCastPoint.y, m_vCastPoint.z);
    std::memcpy(m_adwCurve, s_adwPattern[PATTERN_IDLE], sizeof m_adwCurve);
    return 1;
}

void CMiniGame::OnStart(DWORD dwID) {
    if (dwID != g_dwMyID) return;
    LOG_ASSERT(m_pWorld);
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(dwID) : nullptr;
    if (!pCharacter) {
        LOG_ASSERT_MSG(NO_CHARACTER);
    } else {
        pCharacter->Stand();
        const Vector3 vDir = m_vCastPoint - pCharacter->GetPosition();
        pCharacter->SetDirection(&vDir);
        pCharacter->HoldMotion();
    }
    // Set even when the character was not found: Update and Render depend on this flag, not on the
    // creature.
    m_bActive = 1;
}

void CMiniGame::OnEnd(DWORD dwID) {
    // The state is cleared before the lookup, so the game stops even if the creature is already
    // gone.
    m_bActive = 0;
    m_bBite = 0;
    m_bDragging = 0;
    m_nSpare = 0;
    m_nSegment = 0;
    m_nFloatOffset = 0;
    LOG_ASSERT(m_pWorld);
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(dwID) : nullptr;
    if (!pCharacter) {
        LOG_ASSERT_MSG(NO_CHARACTER);
        return;
    }
    pCharacter->Stand();
}

void CMiniGame::SetPattern(DWORD dwID, BYTE btPattern) {
    // clang-format off: the logged text keeps these blanks
    LOG_ASSERT(( PATTERN_1 <= btPattern ) && ( btPattern <= PATTERN_7 ));
    // clang-format on
    // The table has a row for the pulled pattern too, and none beyond it.
    if (btPattern > PATTERN_PULLED) return;
    if (dwID == g_dwMyID) m_btNextPattern = btPattern;
}

void CMiniGame::SetBite(int bFlag) {
    m_bBite = bFlag;
    if (!bFlag) ChangePattern(PATTERN_IDLE);
}

void CMiniGame::OnOtherCast(DWORD dwID, int x, int y) {
    if (dwID == g_dwMyID) return;
    LOG_ASSERT(m_pWorld);
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(dwID) : nullptr;
    if (!pCharacter) {
        LOG_ASSERT_MSG(NO_CHARACTER);
        return;
    }
    pCharacter->Stand();
    const Vector3 vPos = pCharacter->GetPosition();
    // Only x and y are given, so the direction is kept level with a z of 0.
    const Vector3 vDir(static_cast<float>(x) - vPos.x, static_cast<float>(y) - vPos.y, 0.0f);
    pCharacter->SetDirection(&vDir);
    pCharacter->HoldMotion();
}

int CMiniGame::Update(DWORD dwElapsed) {
    if (!m_bActive) return m_bActive;
    // The mouse is read on every call, ahead of the frame timer, so that a short press between two
    // animation steps is not missed.
    UpdatePull(dwElapsed);
    m_dwFrameTimer += dwElapsed;
    if (m_dwFrameTimer <= FISHING_FRAME_MS) return m_bActive;
    // The surplus time is dropped: a long frame gives one step, not several to catch up.
    m_dwFrameTimer = 0;
    if (m_btPattern == m_btNextPattern)
        AnimationStep();
    else
        ChangePattern(m_btNextPattern);
    return m_bActive;
}

// The button is read as a state, so m_bDragging tells a new press from a held one. A pull is
// judged on release by the straight distance in any direction: 30 pixels across and 40 down count
// as 50. Too short or too slow a drag is dropped silently.
void CMiniGame::UpdatePull(DWORD dwElapsed) {
    if (m_bDragging) m_dwDragTime += dwElapsed;
    if (!g_pInput) return;
    const BOOL bDown = g_pInput->IsLeftButtonDown();
    if (bDown && !m_bDragging) {
        m_bDragging = 1;
        m_fDragStartX = static_cast<float>(g_pInput->GetMouseX());
        m_fDragStartY = static_cast<float>(g_pInput->GetMouseY());
        return;
    }
    if (bDown || !m_bDragging) return;
    m_bDragging = 0;
    m_fDragEndX = static_cast<float>(g_pInput->GetMouseX());
    m_fDragEndY = static_cast<float>(g_pInput->GetMouseY());
    const float fDX = m_fDragEndX - m_fDragStartX, fDY = m_fDragEndY - m_fDragStartY;
    if (std::sqrt(fDX * fDX + fDY * fDY) > static_cast<float>(FISHING_PULL_PIXELS) &&
        m_dwDragTime + dwElapsed <= FISHING_PULL_MS) {
        AddChatLine(PULLED);
        SendFishing(FISHING_PULL);
        ChangePattern(PATTERN_PULLED);
    }
    // Cleared after failed pulls too, or the next drag would start with this one's time.
    m_dwDragTime = 0;
}

// The index is not checked here, so callers must pass a row of the table. Setting both pattern
// fields also discards a queued pattern, which Update would otherwise switch to at its next step.
void CMiniGame::ChangePattern(BYTE btPattern) {
    std::memcpy(m_adwCurve, s_adwPattern[btPattern], sizeof m_adwCurve);
    m_btPattern = m_btNextPattern = btPattern;
    m_nSegment = m_nStep = m_nFloatOffset = 0;
}

// Each segment lasts ten steps, a whole curve forty. Idle moves the float by 1 a step, equal
// points counting as -1; other patterns move it by the difference. In the row 2, 13, 11, 5, 3 the
// first segment adds -11 ten times, reaching -110.
void CMiniGame::AnimationStep() {
    // The two water layers run in opposite directions. At the largest offset, 172, the 172 wide
    // window ends at 344, the picture's full width.
    if (++m_nWaterOffset1 >= WATER_SPAN) m_nWaterOffset1 = 0;
    if (--m_nWaterOffset2 <= 0) m_nWaterOffset2 = WATER_SPAN;
    const int a = static_cast<int>(m_adwCurve[m_nSegment]);
    const int b = static_cast<int>(m_adwCurve[m_nSegment + 1]);
    if (m_btPattern == PATTERN_IDLE)
        m_nFloatOffset += a > b ? 1 : -1;
    else
        m_nFloatOffset = static_cast<int>(m_nFloatOffset + (a - b) * 0.1 * 10);
    if (m_nStep < 9) {
        ++m_nStep;
        return;
    }
    m_nStep = 0;
    if (m_nSegment < 3) {
        ++m_nSegment;
        return;
    }
    // The pulled curve plays once and gives way to idle; other patterns repeat until they are
    // replaced.
    if (m_btPattern == PATTERN_PULLED) ChangePattern(PATTERN_IDLE);
    m_nSegment = 0;
    m_nFloatOffset = 0;
}

void CMiniGame::Render() {
    if (!m_bActive) return;
    const int W = g_nScreenWidth, H = g_nScreenHeight;
    // The box goes first, as the water and float are drawn over it. On a 1024 by 768 screen it
    // starts at 844, 581 and the water at 848, 653, both ending at row 718.
    if (m_pBox) m_pBox->DrawRegion(W - 180, H - 187, 0, 0, 180, 137);
    if (m_pWater) m_pWater->DrawRegion(W - 176, H - 115, m_nWaterOffset1, 0, 172, 65);
    if (m_pWater2) m_pWater2->DrawRegion(W - 176, H - 115, m_nWaterOffset2, 0, 172, 65);
    if (m_pFloat) m_pFloat->DrawStretched(W - 95, H - 183, 10, 129, 0, m_nFloatOffset, 10, 129);
}
