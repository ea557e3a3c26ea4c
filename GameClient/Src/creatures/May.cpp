/*
 * Gives the companion a model, a trail, a billboard and a voice. Setup loads the talk script
 * before the first line can be spoken; from then on Update adds the effects and Render drives the
 * timed chatter, while chat is answered directly. Speech goes through SayText, which restarts the
 * timer that CheckTalk reads, so a spoken line puts off the next chatter. The level group stored
 * by Setup selects the script slots.
 */
#include "creatures/May.h"

#include "Common/Interface/Billboard.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "Common/Random.h"
#include "base/ErrLog.h"
#include "base/Global.h"

namespace {

constexpr char MODEL_FOLDER[] = "May";
constexpr char MODEL_FILE[] = "co_0001.mod";
constexpr char ANIMATION_FILE[] = "co_0001.ani";
constexpr char BILLBOARD_FILE[] = "may.bbs";
// The trail effect "메이".
constexpr char TRAIL_EFFECT[] = "\xb8\xde\xc0\xcc";
// "스크립트 파일이 없습니다."
constexpr char NO_SCRIPT_FILE[] =
    "\xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "무슨 말인지 모르겠는데..."
constexpr char NOT_UNDERSTOOD[] = "\xb9\xab\xbd\xbc \xb8\xbb\xc0\xce\xc1\xf6 \xb8\xf0\xb8\xa3\xb0\xda\xb4\xc2\xb5\xa5...";
constexpr char GOOD_BYE[] = "Good bye~";
constexpr char COMING[] = "I am coming";

constexpr const char* LEAVE_COMMANDS[] = {"You'd be back", "Disappear", "Good luck", "Go away"};
constexpr const char* CALL_COMMANDS[] = {"Come out", "Display", "Help"};

constexpr DWORD TRAIL_INTERVAL_MS = 500;
constexpr DWORD TALK_INTERVAL_MS = 4999;  // a check runs above it
constexpr DWORD TALK_TIME_AFTER_CHECK = 2600;
constexpr float BILLBOARD_RAISE = 0.6f;
constexpr int CHATTER_SILENCE = 60;  // in 100: at or below, the chatter says nothing
constexpr int GROUP_SLOTS = 6;       // slots between two level groups

// Compares the whole text, case included: "Help" matches, "help" and "Help me" do not.
template <size_t N>
bool IsOneOf(const std::string& strText, const char* const (&aszWords)[N]) {
    for (const char* szWord : aszWords)
        if (strText == szWord) return true;
    return false;
}


}  // namespace

CMay::CMay() { m_btKind = HELPER_SPIRIT; }

CMay::~CMay() {
    m_pBillboard.Reset();
    m_pRectangle.Reset();
    m_Talk.Clear();
}

int CMay::GetLevelGroup(int nLevel) {
    if (nLevel < 0 || nLevel > 8) return SPIRIT_NO_LEVEL_GROUP;
    return nLevel / 3;
}

int CMay::GetOwnerTalkState(int nOwnerState) {
    switch (nOwnerState) {
    case CREATURE_MOVE: return TALK_MOVE;
    case CREATURE_ATTACK: return TALK_ATTACK;
    case CREATURE_DEAD: return TALK_DEAD;
    default: return TALK_STOP;
    }
}

BOOL CMay::Setup(int nID, int nLevel, const void* pOwnerData) {
    m_wID = static_cast<WORD>(nID);
    m_pOwnerData = pOwnerData;
    const int nGroup = GetLevelGroup(nLevel);
    if (nGroup == SPIRIT_NO_LEVEL_GROUP) return 0;
    m_wLevel = static_cast<WORD>(nGroup);

    // Setup fails without the model or its animation. The billboard may be missing, so its uses
    // test the pointer.
    m_pModel.Reset(MakeComponentAs<Model>("Model"));
    if (!m_pModel || !m_pModel->Load(MODEL_FOLDER, MODEL_FILE) || !m_pModel->LoadAnimation(MODEL_FOLDER, ANIMATION_FILE)) {
        LOG_ASSERT(!" asdf");
        return 0;
    }
    LoadTalk(TALK_FILE_NAME);
    m_pBillboard.Reset(MakeComponentAs<Billboard>("Billboard"));
    if (m_pBillboard) m_pBillboard->Load(BILLBOARD_FILE);
    m_pRectangle.Reset(MakeComponentAs<Rectangle>("Rectangle"));
    Chatter();
    return 1;
}

void CMay::LoadTalk(const char* szPath) {
    if (!m_Talk.Load(szPath)) LOG_ASSERT_MSG(NO_SCRIPT_FILE);
}

BOOL CMay::Update(DWORD dwElapsed) {
    // A hidden or ownerless spirit gets 1 from the base, so it leaves no trail and its billboard
    // is not advanced.
    if (CHelper::Update(dwElapsed) == 0 && m_pOwnerData) {
        if (m_dwEffectTime > TRAIL_INTERVAL_MS) {
            if (m_pWorld) m_pWorld->PlayEffectAt(TRAIL_EFFECT, m_vPosition);
            m_dwEffectTime = 0;
        }
        if (m_pBillboard) m_pBillboard->Update(dwElapsed);
    }
    return 1;
}

void CMay::Render() {
    if (m_bHidden) return;
    CHelper::Render();
    if (m_pBillboard) m_pBillboard->Render(m_vPosition + Vector3(0.0f, 0.0f, BILLBOARD_RAISE));
    // The talk timer advances in Update but is tested here, so a spirit that is not drawn does not
    // chatter.
    if (m_wID < 10000) CheckTalk();
}

void CMay::CheckTalk() {
    if (m_dwTalkTime <= TALK_INTERVAL_MS) return;
    if (m_bHideAfterTalk) m_bHidden = 1;
    // Set before Chatter, because a spoken line puts the timer back to 0. After a silent check the
    // next follows in about 2.4 seconds (2600 to 5000); after a spoken line it takes about 5.
    m_dwTalkTime = TALK_TIME_AFTER_CHECK;
    Chatter();
}

void CMay::Chatter() {
    const int nTalkState = GetOwnerTalkState(m_pOwner ? m_pOwner->GetState() : CREATURE_STAND);
    // For TALK_STOP the slot is the first of the level group, 12 for group 2. For the other states
    // the talk state itself is the slot, whatever the level.
    const int nSlot = nTalkState != TALK_STOP ? nTalkState : GROUP_SLOTS * m_wLevel;
    if (m_Talk.GetSlot(nSlot).nLastIndex <= 0) return;
    // Draws 61 to 99 speak, 39 in 100.
    if (Common::RandBelow(100) <= CHATTER_SILENCE) return;
    SayLineOf(nSlot);
}

// Skips the chance test of Chatter and counts from the first slot of the level group, which is 6
// for group 1.
void CMay::Say(int nState) { SayLineOf(GROUP_SLOTS * m_wLevel + nState); }

void CMay::SayLineOf(int nSlot) {
    const TalkSlot& slot = m_Talk.GetSlot(nSlot);
    if (slot.nLastIndex <= 0) return;
    // nLastIndex is an index, not a count: 3 means four lines, drawn as 0 to 3.
    SayText(slot.aszLine[Common::RandBelow(slot.nLastIndex + 1)]);
}

void CMay::SayText(const char* szText) {
    m_dwTalkTime = 0;
    if (g_pGUI) g_pGUI->AddChatLine(SPIRIT_SENDER, szText, SPIRIT_TEXT_COLOR, 0, 0);
}

void CMay::OnChat(const char* szText) {
    if (!szText || !*szText) return;
    const std::string strText(szText);
    if (OnCommand(strText)) return;
    // A keyword without an entry gets the stock answer, while an entry with an empty list stays
    // silent.
    const std::vector<std::string>* pReplies = m_Talk.GetReplies(GetKeyword(strText));
    if (!pReplies) {
        SayText(NOT_UNDERSTOOD);
        return;
    }
    if (pReplies->empty()) return;
    SayText((*pReplies)[Common::RandBelow(static_cast<int>(pReplies->size()))].c_str());
}

bool CMay::OnCommand(const std::string& strText) {
    if (IsOneOf(strText, LEAVE_COMMANDS)) {
        m_bHideAfterTalk = 1;  // it vanishes at its next talk check
        // SayText restarts the talk timer, so the spirit stays about five seconds after its
        // farewell.
        SayText(GOOD_BYE);
        g_bSpiritGuide = 0;
        return true;
    }
    if (IsOneOf(strText, CALL_COMMANDS)) {
        m_bHidden = 0;
        m_bHideAfterTalk = 0;
        SayText(COMING);
        g_bSpiritGuide = 1;
        return true;
    }
    return false;
}

// Speaks nothing and ignores the name; the number drawn is dropped, but the draw still moves
// Common's generator on.
void CMay::OnTarget(const char* szName) { (void)Common::rand(); }
