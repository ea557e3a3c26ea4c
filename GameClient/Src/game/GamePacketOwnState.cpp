// The player's own character: values of the character window, the job, the locks that keep the player
// from acting, the inventory weight, the storage gold and the player-killing mode.
#include <cstdint>
#include <cstring>
#include <string>

#include "Common/Interface/Creature.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "net/MessagesOwnState.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

struct PkMode {
    const char* szChat;
    WORD wPictureItem;
};

constexpr BYTE MAX_JOB = 16;
// 잘못된 직업 번호: a job the game does not have.
constexpr char BAD_JOB[] = "\xc0\xdf\xb8\xf8\xb5\xc8 \xc1\xf7\xbe\xf7 \xb9\xf8\xc8\xa3";
constexpr BYTE CLICK_LOCK_ON = 1;
constexpr BYTE CLICK_LOCK_OFF = 2;
// A weight beyond the maximum is shown as full.
constexpr int OVERWEIGHT_SHOWN = 100;
constexpr DWORD WEIGHT_FULL = 0xffc80000;
constexpr DWORD WEIGHT_NEARLY_FULL = 0xff960a0a;
constexpr DWORD WEIGHT_LIGHT = 0xff0ac80a;

constexpr PkMode PK_MODES[] = {
    {"Can not PK", 10452},
    {"Can Pk, but G/E would reduce", 10453},
    {"Guild PK", 10454},
    {"Party PK", 10455},
};
constexpr BYTE PK_MODE_COUNT = sizeof PK_MODES / sizeof PK_MODES[0];

// current / maximum x 100 truncated towards zero, exact (no floating-point step that could show 29 of
// 100 as 28%); 0 for a maximum of 0 or less, which has no share.
int WeightPercent(int nCurrWeight, int nMaxWeight) {
    if (nMaxWeight <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(nCurrWeight) * 100 / nMaxWeight);
}

DWORD WeightColour(int nPercent) {
    if (nPercent >= 100) return WEIGHT_FULL;
    if (nPercent >= 90) return WEIGHT_NEARLY_FULL;
    return WEIGHT_LIGHT;
}

// "Item/" and the record's picture name, whole: a cut name would name another file.
std::string PicturePath(const ItemInfo& info) {
    return "Item/" + std::string(info.m_szPicture, strnlen(info.m_szPicture, sizeof info.m_szPicture));
}

}  // namespace

void CGame::OnCinfoCha() {
    ChaMsg m{};
    ReadCha(m_Packet, m);
    g_dwMyCha = m.dwCha;
    if (g_pGUI) g_pGUI->SetControlNumber("TXT_CINFO_CHA", g_dwMyCha, 0);
}

void CGame::OnOp146() {
    const BYTE btValue = ReadMessage(m_Packet, ReadByteMsg).btValue;
    if (g_pGUI) g_pGUI->HandleMessage146(btValue);
}

void CGame::OnJob() {
    const BYTE btJob = ReadMessage(m_Packet, ReadByteMsg).btValue;
    if (btJob > MAX_JOB) {
        LOG_ASSERT_MSG(BAD_JOB);
        return;
    }
    g_btMyJob = btJob;
    if (g_pGUI) g_pGUI->SetJob(btJob);
}

void CGame::OnActionLock() {
    const ByteMsg m = ReadMessage(m_Packet, ReadByteMsg);
    m_bActionLock = m.btValue;
}

void CGame::OnClickLock() {
    const BYTE btMode = ReadMessage(m_Packet, ReadByteMsg).btValue;
    if (!g_pPlayer) {
        LOG_ASSERT(!"Empty Player");
        return;
    }
    if (btMode == CLICK_LOCK_ON) {
        g_bClickLock = 1;
        g_pPlayer->SetState(CREATURE_STAND);
    } else if (btMode == CLICK_LOCK_OFF) {
        g_bClickLock = 0;
    }
}

void CGame::OnWeight() {
    WeightMsg m{};
    ReadWeight(m_Packet, m);
    int nCurrWeight = m.nCurrWeight, nMaxWeight = m.nMaxWeight;
    LOG_ASSERT(nMaxWeight >= nCurrWeight);
    if (nMaxWeight < nCurrWeight) nCurrWeight = nMaxWeight = OVERWEIGHT_SHOWN;
    const int nPercent = WeightPercent(nCurrWeight, nMaxWeight);
    if (!g_pGUI) return;
    g_pGUI->SetWeight(nCurrWeight, nMaxWeight);
    g_pGUI->SetProgress("PRO_INVEN_MG", nMaxWeight, nCurrWeight, 1, WeightColour(nPercent));
    g_pGUI->SetControlText("TXT_INVEN_MG", (std::to_string(nPercent) + "%").c_str(), 0);
}

void CGame::OnStorageGold() {
    const DWORD dwGold = ReadMessage(m_Packet, ReadDwordMsg).dwValue;
    if (g_pGUI) g_pGUI->SetControlNumber("TXT_STORAGE_GOLD", dwGold, 0);
}

void CGame::OnPkMode() {
    const BYTE btMode = ReadMessage(m_Packet, ReadByteMsg).btValue;
    if (btMode >= PK_MODE_COUNT) {
        LOG_ASSERT(0);
        return;
    }
    const PkMode& mode = PK_MODES[btMode];
    if (g_pGUI) g_pGUI->AddChatLine("", mode.szChat, 0, 0, 0);
    g_btPKMode = btMode;
    const ItemInfo* pInfo = g_pItemInfoMgr ? g_pItemInfoMgr->GetItemInfo(mode.wPictureItem) : nullptr;
    if (!pInfo) {
        LOG_ASSERT(!"Not Found The ItemInfo");
        return;
    }
    if (g_pGUI) g_pGUI->SetControlImage("PIC_CHAR_PKMODE", PicturePath(*pInfo).c_str());
}
