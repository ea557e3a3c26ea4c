// Loading a zone through the World, the own character placed in it, the map settings of outdoor maps,
// the zone's music and the sound of the area under the player.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "Common/Interface/Camera.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/SoundMgr.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "Platform/Files.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "creatures/Creature.h"
#include "creatures/Monster.h"
#include "creatures/SelectCreature.h"
#include "game/Game.h"
#include "game/SpecialBody.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/Game.cpp"

Vector3 g_vPlayerStart;

namespace {

constexpr WORD NO_MAP = 0xFFFF;
constexpr BYTE MAP_KIND_OUTDOOR_DARK = 1;  // outdoors under the indoor light, without terrain
constexpr BYTE MAP_KIND_BUILDING = 2;
constexpr BYTE MAP_KIND_CAVE = 3;
constexpr float CAMERA_ANGLE = 90.0f;

constexpr char OUTDOOR_NAME[] = "land%04d";
constexpr char BUILDING_NAME[] = "bi_%04d";
constexpr char CAVE_NAME[] = "ca_%04d";
constexpr char SETTINGS_FILE[] = "Map/land%04d.ini";
constexpr char OUTDOOR_LIGHT[] = "Light.txt";
constexpr char INDOOR_LIGHT[] = "indoor.txt";
constexpr char DLG_DEATH[] = "DLG_DEATH";
constexpr char ARRIVAL_EFFECT[] = "selfloading.fxo";

// 선택유지 관리자 생성 실패
constexpr char MARKER_FAILED[] =
    "\xbc\xb1\xc5\xc3\xc0\xaf\xc1\xf6 \xb0\xfc\xb8\xae\xc0\xda \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0";
// 맵 정보파일읽기 실패
constexpr char SETTINGS_MISSING[] = "\xb8\xca \xc1\xa4\xba\xb8\xc6\xc4\xc0\xcf\xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0";
// 맵 ini 스크립트 오류 - 좌표개수가 맞지 않다
constexpr char SETTINGS_NUMBER_MISSING[] =
    "\xb8\xca ini \xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xbf\xc0\xb7\xf9 - "
    "\xc1\xc2\xc7\xa5\xb0\xb3\xbc\xf6\xb0\xa1 \xb8\xc2\xc1\xf6 \xbe\xca\xb4\xd9";

// The GUI's equipment positions that dress the own character.
constexpr int EQUIP_PART1 = 7, EQUIP_UPPER = 3, EQUIP_PART2 = 4, EQUIP_PART0 = 8;
constexpr int EQUIP_RANGE_WEAPON = 2, EQUIP_CLOSE_WEAPON = 1, EQUIP_HELMET = 5, EQUIP_SHIELD = 9;

constexpr const char* CLASS_LEVEL_CONTROLS[4] = {"TXT_CINFO_SK1", "TXT_CINFO_SK2", "TXT_CINFO_SK3",
                                                 "TXT_CINFO_SK4"};
constexpr int TOTAL_LEVEL_MAXIMUM = 400;

// The map settings: words of at most 63 bytes; an area has 3 to 4096 corners.
constexpr char MAP_NAME_KEY[] = "map_name";
constexpr const char* AREA_KEYS[] = {"area_waterflow", "area_waterflow2", "area_harbor",
                                     "area_gull",      "area_smallwind",  "area_lavaflow",
                                     "area_largewind", "area_warcastle1", "area_warcastle2"};
constexpr size_t MAX_MAP_WORD = 63;
constexpr int MIN_AREA_POINTS = 3;
constexpr int MAX_AREA_POINTS = 4096;

// The settings are text in code page 949: a byte that is neither a blank, a printable ASCII character
// nor part of a double-byte character shows a damaged file (zeroed, or binary bytes).
bool IsSettingsByte(unsigned char c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0x80 && c < 0xFF) || (c >= '\t' && c <= '\r');
}

// The position of the first byte that is no text, or npos.
size_t FirstNonTextByte(const std::string& strText) {
    for (size_t i = 0; i < strText.size(); ++i)
        if (!IsSettingsByte(static_cast<unsigned char>(strText[i]))) return i;
    return std::string::npos;
}

bool IsAreaKey(const std::string& strWord) {
    return std::any_of(std::begin(AREA_KEYS), std::end(AREA_KEYS),
                       [&](const char* key) { return strWord == key; });
}

// The words of a map-settings text. A number that is not there is not taken, so the word that stands
// in its place is read as the next word.
class SettingsWords {
public:
    explicit SettingsWords(const std::string& strText) : m_text(strText) {}

    // The next word, an over-long one cut to 63 bytes.
    bool Next(std::string& strWord) {
        const std::string_view word = Peek();
        if (word.empty()) return false;
        m_nPos = m_nEnd;
        LOG_ASSERT(word.size() <= MAX_MAP_WORD);
        strWord.assign(word.substr(0, ErrLog::Cp949Prefix(word, MAX_MAP_WORD)));
        return true;
    }

    bool NextNumber(int& nValue) {
        const std::string_view word = Peek();
        const char* pFirst = word.data();
        const char* pLast = pFirst + word.size();
        if (pFirst != pLast && *pFirst == '+') ++pFirst;
        if (pFirst == pLast) return false;
        int nRead = 0;
        const auto result = std::from_chars(pFirst, pLast, nRead);
        if (result.ec != std::errc() || result.ptr != pLast) return false;
        nValue = nRead;
        m_nPos = m_nEnd;
        return true;
    }

private:
    static bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

    // The word at the read position ("" at the end); the position stays before it.
    std::string_view Peek() {
        size_t nStart = m_nPos;
        while (nStart < m_text.size() && IsBlank(m_text[nStart])) ++nStart;
        size_t nEnd = nStart;
        while (nEnd < m_text.size() && !IsBlank(m_text[nEnd])) ++nEnd;
        m_nPos = nStart;
        m_nEnd = nEnd;
        return m_text.substr(nStart, nEnd - nStart);
    }

    std::string_view m_text;
    size_t m_nPos = 0;
    size_t m_nEnd = 0;
};

// An area's corners after its count and id; null, with a log line, when the count is out of range.
AreaRegion* ReadArea(SettingsWords& words, int nCount) {
    LOG_ASSERT(nCount >= MIN_AREA_POINTS && nCount <= MAX_AREA_POINTS);
    if (nCount < MIN_AREA_POINTS || nCount > MAX_AREA_POINTS) return nullptr;
    AreaRegion* pRegion = new (std::nothrow) AreaRegion;
    if (!pRegion) return nullptr;
    pRegion->vecPoints.assign(static_cast<size_t>(nCount), POINT{0, 0});
    for (POINT& point : pRegion->vecPoints) {
        int nX = 0, nY = 0;
        if (!words.NextNumber(nX)) LOG_ASSERT_MSG(SETTINGS_NUMBER_MISSING);
        if (!words.NextNumber(nY)) LOG_ASSERT_MSG(SETTINGS_NUMBER_MISSING);
        point.x = nX;
        point.y = nY;
    }
    return pRegion;
}

void FormatName(char (&szName)[16], const char* szFormat, WORD wMapID) {
    std::snprintf(szName, sizeof szName, szFormat, static_cast<unsigned>(wMapID));
}

// The own character's creation record from its globals, the GUI's equipment and the entry's cell.
InfoCharacter OwnCharacterRecord(int nX, int nY, BYTE btLayer) {
    InfoCharacter info{};
    const size_t nName = ErrLog::Cp949Prefix(g_strMyName, sizeof info.szName - 1);
    std::memcpy(info.szName, g_strMyName.data(), nName);
    info.btKind = g_btMyKind;
    info.nX = nX;
    info.nY = nY;
    info.btLayer = btLayer;
    info.btSpeed = g_btMySpeed;
    if (g_btMyKind == SPECIAL_BODY_KIND) {
        WearSpecialBody(info);
        return info;
    }
    info.wLook = g_awMyLook[0];
    info.wFace = g_awMyLook[1];
    if (g_pGUI) {
        info.wPart1 = g_pGUI->GetEquippedItem(EQUIP_PART1);
        info.wUpper = g_pGUI->GetEquippedItem(EQUIP_UPPER);
        info.wPart2 = g_pGUI->GetEquippedItem(EQUIP_PART2);
        info.wPart0 = g_pGUI->GetEquippedItem(EQUIP_PART0);
        info.wRangeWeapon = g_pGUI->GetEquippedItem(EQUIP_RANGE_WEAPON);
        info.wCloseWeapon = g_pGUI->GetEquippedItem(EQUIP_CLOSE_WEAPON);
        info.wHelmet = g_pGUI->GetEquippedItem(EQUIP_HELMET);
        info.wShield = g_pGUI->GetEquippedItem(EQUIP_SHIELD);
    }
    info.wVehicle = g_wMyVehicle;
    info.dwGuildID = g_dwMyGuildID;
    return info;
}

// The own character's values as the GUI shows them.
void ShowOwnCharacter(UInterface& gui, int nX, int nY) {
    gui.SetPlayerAlive(1);
    gui.SetPlayerPosition(nX, nY);
    gui.SetPlayerName(g_strMyName.c_str());
    gui.SetJob(g_btMyJob);
    LOG_ASSERT(g_pdwMyHP);
    if (g_pdwMyHP) gui.SetHP(static_cast<int>(g_pdwMyHP[1]), static_cast<int>(g_pdwMyHP[0]));
    gui.SetMP(static_cast<int>(g_dwMyMaxMP), static_cast<int>(g_dwMyMP));
    for (int i = 0; i < 4; ++i) gui.SetClassExp(i, g_aMyClassExp[i].dwExpMax, g_aMyClassExp[i].dwExp, 0);
    for (int i = 0; i < 3; ++i) gui.SetTypeValue(i, g_awMyTypeValue[i]);
    gui.SetControlNumber("TXT_CINFO_CHA", g_dwMyCha, 0);
    DWORD dwTotal = 0;
    for (int i = 0; i < 4; ++i) {
        gui.SetControlNumber(CLASS_LEVEL_CONTROLS[i], g_awMyClassLevel[i], 0);
        dwTotal += g_awMyClassLevel[i];
    }
    gui.SetControlNumber("TXT_CINFO_TOTAL", dwTotal, 0);
    gui.SetControlNumber("TXT_TOT_TOTLEVEL", dwTotal, 0);
    gui.SetProgress("PRO_CINFO_TOTAL", TOTAL_LEVEL_MAXIMUM, static_cast<int>(dwTotal), 0, 0);
    gui.SetInfo1(g_dwMyInfo1);
    gui.SetInfo2(g_dwMyInfo2);
    gui.SetTargetInfo(0, 100, 0, nullptr);
}

}  // namespace

int CGame::LoadOutdoorMap(WORD wMapID) {
    if (g_pMediaPlayer) {
        g_pMediaPlayer->Stop();
        g_pMediaPlayer->Reset();
    }
    m_pWorld->SetOption(g_nWorldOption);
    if (g_pGUI) {
        g_pGUI->SetPlayerAlive(1);
        g_pGUI->ShowDialog(DLG_DEATH, 0, 0);
    }
    char szName[16];
    FormatName(szName, OUTDOOR_NAME, wMapID);

    // The same outdoor map of the same kind again, straight from itself: its creatures go, its zone
    // stays. The other outdoor kind has its own light and terrain, so it loads in full.
    if (wMapID == m_wMapID && !m_bPrevIndoor && m_btMapKind == m_btOutdoorKind) {
        m_pCamera->SetMode(CAMERA_MODE_FOLLOW);
        m_pCamera->SetAngle(CAMERA_ANGLE);
        m_pWorld->SetMapKind(m_btMapKind);
        m_pWorld->Clear();
        // Clear took every monster away: nothing borrows their models any more.
        ReleaseMonsterModels();
        m_pWorld->LoadMap(szName, 1);
        if (g_pSelectCreature) g_pSelectCreature->SetTarget(nullptr, 1);
        return 1;
    }

    delete g_pSelectCreature;
    g_pSelectCreature = nullptr;
    // Until this load has succeeded no outdoor map counts as loaded.
    m_wMapID = NO_MAP;
    m_pWorld->SetMapKind(m_btMapKind);
    const BOOL bLoaded = m_pWorld->LoadMap(szName, 0);
    // The load took every monster away, also when it failed: nothing borrows their models any more.
    ReleaseMonsterModels();
    if (!bLoaded) {
        LOG_ASSERT_MSG(MAP_LOAD_FAILED);
        ReleaseBoundBoxModels();
        return 0;
    }
    CSelectCreature* pMarker = new (std::nothrow) CSelectCreature;
    if (!pMarker || !pMarker->Init(m_pWorld)) {
        delete pMarker;
        LOG_ASSERT_MSG(MARKER_FAILED);
        return 0;
    }
    g_pSelectCreature = pMarker;
    m_pWorld->LoadLight(OUTDOOR_LIGHT);
    m_pCamera->SetWorld(m_pWorld);
    LoadMapSettings(wMapID);
    m_wMapID = wMapID;
    m_btOutdoorKind = m_btMapKind;
    if (g_pGUI) g_pGUI->SetMapID(wMapID);
    if (g_pMediaPlayer) g_pMediaPlayer->Stop();
    if (g_bWarCastle)
        PlayMusic(GameScene::WAR_CASTLE_TRACK);
    else
        PlayMapMusic();
    m_bMapLoaded = 1;
    if (m_btMapKind == MAP_KIND_OUTDOOR_DARK) {
        m_pWorld->LoadLight(INDOOR_LIGHT);
        if (Terrain* pTerrain = m_pWorld->GetTerrain()) pTerrain->SetEnabled(0);
    }
    m_pCamera->SetMode(CAMERA_MODE_FOLLOW);
    m_pCamera->SetAngle(CAMERA_ANGLE);
    ClearPicks();
    return 1;
}

int CGame::LoadIndoorMap(WORD wMapID) {
    // The same indoor zone again, straight from itself: its creatures go, its zone stays.
    if (m_bPrevIndoor && wMapID == m_wIndoorMapID && m_btMapKind == m_btIndoorKind) {
        m_pWorld->SetMapKind(m_btMapKind);
        m_pWorld->Clear();
        return 1;
    }
    const char* szFormat = m_btMapKind == MAP_KIND_BUILDING ? BUILDING_NAME
                           : m_btMapKind == MAP_KIND_CAVE   ? CAVE_NAME
                                                            : nullptr;
    if (!szFormat) return 0;
    char szName[16];
    FormatName(szName, szFormat, wMapID);
    m_wIndoorMapID = NO_MAP;
    m_pWorld->SetMapKind(m_btMapKind);
    if (!m_pWorld->LoadIndoorMap(szName)) {
        LOG_ASSERT_MSG(MAP_LOAD_FAILED);
        return 0;
    }
    m_wIndoorMapID = wMapID;
    m_btIndoorKind = m_btMapKind;
    m_pWorld->LoadLight(INDOOR_LIGHT);
    if (g_pGUI) g_pGUI->SetMiniMap(0);
    m_bMapLoaded = 1;
    return 1;
}

void CGame::CreatePlayer(int nX, int nY, BYTE btLayer) {
    const InfoCharacter info = OwnCharacterRecord(nX, nY, btLayer);
    m_pWorld->CreateCharacter(m_dwPlayer, &info);
    m_pPlayer = m_pWorld->FindCharacter(m_dwPlayer);
    g_pPlayer = m_pPlayer;

    Vector3 vStart(static_cast<float>(nX) + 0.5f, static_cast<float>(nY) + 0.5f, 0.0f);
    vStart.z = m_pWorld->GetHeight(&vStart);
    g_vPlayerStart = vStart;
    m_pWorld->SpawnEffect(ARRIVAL_EFFECT, g_vPlayerStart, Vector3(0.0f, 1.0f, 0.0f).GetQuaternion(), 0);

    if (g_pGUI) ShowOwnCharacter(*g_pGUI, nX, nY);

    // Without a creature the camera still looks where it should have stood.
    const Vector3 vView = m_pPlayer ? m_pPlayer->GetPosition() : g_vPlayerStart;
    m_pCamera->ResetView(vView);
    m_pCamera->SetTarget(vView);

    ItemInfoMgr* pItemInfoMgr = m_pWorld->GetItemInfoMgr();
    LOG_ASSERT(pItemInfoMgr);
    if (pItemInfoMgr) pItemInfoMgr->SetKind(g_btMyKind);
}

void CGame::LoadMapSettings(WORD wMapID) {
    char szFile[32];
    std::snprintf(szFile, sizeof szFile, SETTINGS_FILE, static_cast<unsigned>(wMapID));
    std::string strText;
    if (!Platform::ReadWholeFile(szFile, &strText)) {
        LOG_ASSERT_MSG(SETTINGS_MISSING);
        return;
    }
    // A damaged file is refused whole, as a missing one: the zone loads without areas and map name.
    if (const size_t nAt = FirstNonTextByte(strText); nAt != std::string::npos) {
        WriteErrLog("%s: not a text file: byte 0x%02X at %zu", szFile,
                    static_cast<unsigned>(static_cast<unsigned char>(strText[nAt])), nAt);
        LOG_ASSERT_MSG(SETTINGS_MISSING);
        return;
    }
    ReadMapSettings(strText);
}

void CGame::ReadMapSettings(const std::string& strText) {
    SettingsWords words(strText);
    std::string strWord;
    while (words.Next(strWord)) {
        if (strWord == MAP_NAME_KEY) {
            if (words.Next(strWord) && g_pGUI) g_pGUI->SetControlText("TXT_MAPNAME", strWord.c_str(), 0);
        } else if (IsAreaKey(strWord)) {
            int nCount = 0, nID = 0;
            if (!words.NextNumber(nCount) || !words.NextNumber(nID)) {
                LOG_ASSERT_MSG(SETTINGS_NUMBER_MISSING);
                continue;
            }
            if (AreaRegion* pRegion = ReadArea(words, nCount)) m_pWorld->AddArea(pRegion, nID);
        }
    }
}

void CGame::PlayMapMusic() {
    LOG_ASSERT(g_pMediaPlayer);
    if (!g_pMediaPlayer || !g_bMusicOn) return;
    g_pMediaPlayer->Play(MediaPlayer::KIND_ZONE, m_wMapID);
    g_pMediaPlayer->Play(MediaPlayer::KIND_ZONE_SECOND, m_wMapID);
}

void CGame::PlayMusic(WORD wTrack) {
    LOG_ASSERT(g_pMediaPlayer);
    if (!g_pMediaPlayer || !g_bMusicOn) return;
    g_pMediaPlayer->Play(MediaPlayer::KIND_TRACK, wTrack);
}

void CGame::UpdateAreaSound(int nX, int nY) {
    LOG_ASSERT(g_pMediaPlayer);
    if (!g_pMediaPlayer || !g_bMusicOn || g_bWarCastle || !m_pWorld) return;
    DWORD adwInfo[3] = {0, 0, 0};
    const int nArea = m_pWorld->GetArea(nX, nY, adwInfo);
    g_pMediaPlayer->SetArea(nArea, adwInfo);
    const DWORD dwAmbient =
        nArea ? g_pMediaPlayer->GetAreaSound(adwInfo[0]) : g_pMediaPlayer->GetMapSound(m_wMapID);
    if (g_pSoundMgr) g_pSoundMgr->PlayAmbient(dwAmbient);
}
