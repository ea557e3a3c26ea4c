// The own character's four class levels and experience bars, its total level, hit points and mana: the
// shared globals and the character window kept up to date, level-ups marked with an effect, a word to
// the companion and a chat line.
#include <cstdio>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Helper.h"
#include "game/Game.h"
#include "net/MessagesLevel.h"
#include "net/Packet.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

struct ClassTexts {
    const char* szEffect;  // the level-up effect
    const char* szWord;    // what the companion is told
    const char* szName;    // the chat line's name of the class
};

constexpr int NUM_CLASS = 4;
constexpr int NUM_TYPE_VALUE = 3;
constexpr int TOTAL_LEVEL_BAR = 400;
constexpr DWORD EXP_LINE_COLOUR = 0xff00ff00;

// Close attack, range attack, dark magic, white magic.
constexpr ClassTexts CLASS_TEXTS[NUM_CLASS] = {
    {"Close class level up", "_SHORT_SKILL_UP_", "Close Attack"},
    {"Range class level up", "_LONG_SKILL_UP_", "Range Attack"},
    {"Dark magic class level up", "_BMAGIC_UP_", "Dark Magic"},
    {"White maguc class level up", "_WMAGIC_UP_", "White Magic"},
};
constexpr const char* CLASS_LEVEL_CONTROLS[NUM_CLASS] = {"TXT_CINFO_SK1", "TXT_CINFO_SK2", "TXT_CINFO_SK3",
                                                         "TXT_CINFO_SK4"};
constexpr char TXT_CINFO_TOTAL[] = "TXT_CINFO_TOTAL";
constexpr char TXT_TOT_TOTLEVEL[] = "TXT_TOT_TOTLEVEL";
constexpr char PRO_CINFO_TOTAL[] = "PRO_CINFO_TOTAL";
constexpr char EXP_LINE_FORMAT[] = "%s Exp:%d";
// 레벨업
constexpr char LEVEL_UP_EFFECT[] = "\xb7\xb9\xba\xa7\xbe\xf7";

// The class tables have four entries: any other class byte is logged and its message dropped.
bool KnownClass(BYTE btClass) {
    LOG_ASSERT(btClass < NUM_CLASS);
    return btClass < NUM_CLASS;
}

// The one writer of the own class levels and experience in the game: a level-up also sets the class's
// level and every class's experience maximum.
void SetOwnClass(BYTE btClass, DWORD dwExp, const ClassLevelUpMsg* pLevelUp = nullptr) {
    if (pLevelUp) {
        g_awMyClassLevel[btClass] = pLevelUp->wLevel;
        for (ClassExp& exp : g_aMyClassExp) exp.dwExpMax = pLevelUp->dwExpMax;
    }
    g_aMyClassExp[btClass].dwExp = dwExp;
}

// The own hit points and mana; the hit points are there only while the selection scene's pair is.
struct OwnVitals {
    DWORD dwHP, dwMaxHP, dwMP, dwMaxMP;
};

OwnVitals OwnVitalsNow() {
    return {g_pdwMyHP ? g_pdwMyHP[0] : 0, g_pdwMyHP ? g_pdwMyHP[1] : 0, g_dwMyMP, g_dwMyMaxMP};
}

// The one writer of the own hit points and mana in the game.
void SetOwnVitals(const OwnVitals& v) {
    if (g_pdwMyHP) {
        g_pdwMyHP[0] = v.dwHP;
        g_pdwMyHP[1] = v.dwMaxHP;
    }
    g_dwMyMP = v.dwMP;
    g_dwMyMaxMP = v.dwMaxMP;
}

void ShowClassExp(int nClass, int nFlag) {
    if (g_pGUI) g_pGUI->SetClassExp(nClass, g_aMyClassExp[nClass].dwExpMax, g_aMyClassExp[nClass].dwExp, nFlag);
}

void ShowClassLevels() {
    if (!g_pGUI) return;
    DWORD dwTotal = 0;
    for (int c = 0; c < NUM_CLASS; ++c) {
        g_pGUI->SetControlNumber(CLASS_LEVEL_CONTROLS[c], g_awMyClassLevel[c], 0);
        dwTotal += g_awMyClassLevel[c];
    }
    g_pGUI->SetControlNumber(TXT_CINFO_TOTAL, dwTotal, 0);
    g_pGUI->SetControlNumber(TXT_TOT_TOTLEVEL, dwTotal, 0);
    g_pGUI->SetProgress(PRO_CINFO_TOTAL, TOTAL_LEVEL_BAR, static_cast<int>(dwTotal), 0, 0);
}

}  // namespace

void CGame::OnClassLevelUp() {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(g_pGUI);
    ClassLevelUpMsg m{};
    ReadClassLevelUp(m_Packet, m);
    if (!KnownClass(m.btClass)) return;
    SetOwnClass(m.btClass, m.dwExp, &m);
    for (int c = 0; c < NUM_CLASS; ++c) ShowClassExp(c, 0);
    if (m_pPlayer) {
        if (m_pWorld) m_pWorld->PlayEffect(CLASS_TEXTS[m.btClass].szEffect, m_pPlayer, m_pPlayer, 1);
        if (g_pHelper) g_pHelper->OnChat(CLASS_TEXTS[m.btClass].szWord);
    }
    ShowClassLevels();
}

void CGame::OnClassExp() {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(g_pGUI);
    ClassValueMsg m{};
    ReadClassValue(m_Packet, m);
    if (!KnownClass(m.btClass)) return;
    const int nGain = static_cast<int>(m.dwValue);
    SetOwnClass(m.btClass, g_aMyClassExp[m.btClass].dwExp + m.dwValue);
    ShowClassExp(m.btClass, 1);
    char szText[64];
    std::snprintf(szText, sizeof szText, EXP_LINE_FORMAT, CLASS_TEXTS[m.btClass].szName, nGain);
    if (g_pGUI) g_pGUI->AddChatLine("", szText, EXP_LINE_COLOUR, 0, 0);
}

void CGame::OnClassExpSet() {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(g_pGUI);
    ClassValueMsg m{};
    ReadClassValue(m_Packet, m);
    if (!KnownClass(m.btClass)) return;
    SetOwnClass(m.btClass, m.dwValue);
    ShowClassExp(m.btClass, 1);
}

void CGame::OnLevelUpEffect() {
    LOG_ASSERT(m_pWorld);
    LevelUpEffectMsg m{};
    ReadLevelUpEffect(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCharacter = m_pWorld->FindCharacter(m.dwID);
    // Anyone's level-up shows, once the own creature is in the scene.
    if (pCharacter && m_pPlayer && m_pPlayer->GetId() == g_dwMyID)
        m_pWorld->PlayEffect(LEVEL_UP_EFFECT, pCharacter, pCharacter, 1);
}

void CGame::OnHp() {
    LOG_ASSERT(g_pGUI);
    HpMsg m{};
    ReadHp(m_Packet, m);
    if (!g_pdwMyHP) {
        LOG_ASSERT(g_pdwMyHP);
        return;
    }
    OwnVitals v = OwnVitalsNow();
    v.dwHP = m.dwHP;
    SetOwnVitals(v);
    // The own character raises the bar itself when the hit points grow; a fall shows with the hit.
    if (m_pPlayer)
        m_pPlayer->SetHP(static_cast<int>(g_pdwMyHP[0]), static_cast<int>(g_pdwMyHP[1]));
    else
        LOG_ASSERT_MSG(GameScene::NO_ME);
}

void CGame::OnMp() {
    LOG_ASSERT(g_pGUI);
    MpMsg m{};
    ReadMp(m_Packet, m);
    OwnVitals v = OwnVitalsNow();
    v.dwMP = m.dwMP;
    SetOwnVitals(v);
    if (g_pGUI) g_pGUI->SetMP(static_cast<int>(g_dwMyMaxMP), static_cast<int>(g_dwMyMP));
}

void CGame::OnMaxHpMp() {
    MaxHpMpMsg m{};
    ReadMaxHpMp(m_Packet, m);
    if (!g_pdwMyHP) {
        LOG_ASSERT(g_pdwMyHP);
        return;
    }
    OwnVitals v = OwnVitalsNow();
    v.dwMaxHP = m.dwMaxHP;
    v.dwMaxMP = m.dwMaxMP;
    // Compared as the signed numbers they are.
    if (static_cast<int>(v.dwHP) > static_cast<int>(v.dwMaxHP)) v.dwHP = v.dwMaxHP;
    if (static_cast<int>(v.dwMP) > static_cast<int>(v.dwMaxMP)) v.dwMP = v.dwMaxMP;
    SetOwnVitals(v);
    if (!m_pPlayer) {
        // The GUI keeps its bars until the own creature is there.
        LOG_ASSERT_MSG(GameScene::NO_ME);
        return;
    }
    const int nHP = static_cast<int>(g_pdwMyHP[0]), nMaxHP = static_cast<int>(g_pdwMyHP[1]);
    m_pPlayer->SetHP(nHP, nMaxHP);
    if (g_pGUI) {
        g_pGUI->SetMP(static_cast<int>(g_dwMyMaxMP), static_cast<int>(g_dwMyMP));
        g_pGUI->SetHP(nMaxHP, nHP);
    }
}

void CGame::OnTypeValue() {
    TypeValueMsg m{};
    ReadTypeValue(m_Packet, m);
    // Still handed on: the GUI checks its own bounds.
    if (m.btType >= NUM_TYPE_VALUE) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "0 <= btType && btType < 3");
    if (g_pGUI) g_pGUI->SetTypeValue(m.btType, m.wValue);
}

void CGame::OnTotalLevel() {
    TotalLevelMsg m{};
    ReadTotalLevel(m_Packet, m);
    if (!g_pGUI) return;
    g_pGUI->SetProgress(PRO_CINFO_TOTAL, static_cast<int>(m.dwBarMax), static_cast<int>(m.dwBar), 1, 0);
    g_pGUI->SetControlNumber(TXT_CINFO_TOTAL, m.dwTotal, 0);
    g_pGUI->SetControlNumber(TXT_TOT_TOTLEVEL, m.dwTotal, 0);
}
