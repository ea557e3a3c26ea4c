// The game scene's small services: the "@" commands typed in the chat line, the numbered screen
// captures and the mini-map markers of the NPCs that offer a service.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Common/Interface/Creature.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "Platform/Files.h"
#include "Platform/System.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "base/SharedTexts.h"
#include "creatures/Helper.h"
#include "game/Game.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/Game.cpp"

int g_nCaptureNumber = 0;

namespace {

constexpr char COMMAND_PREFIX = '@';
constexpr size_t MAX_COMMAND_LINE = 128;  // a longer line goes out as chat, whatever it starts with
constexpr size_t MAX_ARGUMENT = 63;       // a longer argument matches nothing

constexpr char CMD_SHOWFPS[] = "SHOWFPS";
constexpr char CMD_SPIRIT[] = "Spirit";
// 공속 (attack speed): read, but without effect
constexpr char CMD_ATTACK_SPEED[] = "\xb0\xf8\xbc\xd3";
constexpr char CMD_SHOWGUI[] = "SHOWGUI";
constexpr char ARG_ON[] = "ON";
constexpr char ARG_OFF[] = "OFF";

constexpr char CAPTURE_FOLDER[] = "Capture";
constexpr char CAPTURE_NAME[] = "Capture/Vorlane%07d.bmp";
constexpr char CAPTURE_SENDER[] = "Capture the screen";
constexpr char CAPTURE_FAILED[] = "Can not save ";
constexpr DWORD CAPTURE_COLOUR = 0xffd1d1d1;

// The first blank-separated word at text (leading blanks skipped); empty when there is none.
std::string_view FirstWord(const char* szText) {
    const char* p = szText;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* end = p;
    while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
    return std::string_view(p, static_cast<size_t>(end - p));
}

// A missing word counts as empty, and says so in the log.
std::string_view ScanWord(const char* szText) {
    std::string_view word = FirstWord(szText);
    if (word.empty()) LOG_ASSERT_MSG(GameScene::SSCANF_FAILED);
    return word;
}

// As sscanf's "%d" accepts it: an optional sign and at least one digit, whatever follows. A number past
// the int range is still a number (held at the range's end).
bool IsNumber(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
}

// The argument is nullopt when it is too long to be read: it then matches nothing.
using Argument = std::optional<std::string_view>;

struct ChatCommand {
    const char* word;
    void (*run)(const Argument& argument);
};

void ShowFps(const Argument& argument) {
    if (!g_pScene || !argument) return;
    if (*argument == ARG_ON) g_pScene->ShowFrameRate(1);
    else if (*argument == ARG_OFF) g_pScene->ShowFrameRate(0);
}

void TalkToSpirit(const Argument& argument) {
    if (g_pHelper && argument) g_pHelper->OnChat(std::string(*argument).c_str());
}

void AttackSpeed(const Argument& argument) {
    if (!argument || !IsNumber(*argument)) LOG_ASSERT_MSG(GameScene::SSCANF_FAILED);
}

void ShowGui(const Argument& argument) {
    // The game GUI stays hidden until its mode is set again.
    if (g_pGUI && argument && *argument == ARG_OFF) g_pGUI->SetMode(SharedTexts::NONE_MODE);
}

const ChatCommand CHAT_COMMANDS[] = {
    {CMD_SHOWFPS, ShowFps},
    {CMD_SPIRIT, TalkToSpirit},
    {CMD_ATTACK_SPEED, AttackSpeed},
    {CMD_SHOWGUI, ShowGui},
};

std::string CaptureName(int nNumber) {
    char szName[64];
    std::snprintf(szName, sizeof szName, CAPTURE_NAME, nNumber);
    return szName;
}

// The first number from nFirst on whose file does not exist yet, so that no capture is overwritten.
int FreeCaptureNumber(int nFirst) {
    int nNumber = nFirst;
    while (Platform::FileExists(CaptureName(nNumber))) ++nNumber;
    return nNumber;
}

void AddCaptureLine(const std::string& text) {
    if (g_pGUI) g_pGUI->AddChatLine(CAPTURE_SENDER, text, CAPTURE_COLOUR, 0, 0);
}

}  // namespace

BOOL CGame::DoChatCommand(const char* szText) {
    if (!szText || szText[0] != COMMAND_PREFIX || std::strlen(szText) > MAX_COMMAND_LINE) return 0;
    const std::string_view command = ScanWord(szText + 1);
    // The argument is read from just past the command word's length, as the line was always read.
    const std::string_view word = ScanWord(szText + 1 + command.size());
    const Argument argument = word.size() <= MAX_ARGUMENT ? Argument(word) : std::nullopt;
    for (const ChatCommand& entry : CHAT_COMMANDS)
        if (command == entry.word) {
            entry.run(argument);
            return 1;
        }
    return 0;
}

void CGame::CaptureScreen() { CaptureScreenAt(Platform::GetLocalTime()); }

void CGame::CaptureScreenAt(const Platform::LocalTime& time) {
    const int nFirst = g_nCaptureNumber ? g_nCaptureNumber + 1 : time.month * 100000 + time.day * 1000 + 1;
    const int nNumber = FreeCaptureNumber(nFirst);
    const std::string name = CaptureName(nNumber);
    const bool bSaved = Platform::MakeFolders(CAPTURE_FOLDER) && g_pScene &&
                        g_pScene->SaveScreenshot(name.c_str(), time);
    if (!bSaved) {
        WriteErrLog("%s%s", CAPTURE_FAILED, name.c_str());
        AddCaptureLine(CAPTURE_FAILED + name);
        return;
    }
    g_nCaptureNumber = nNumber;
    AddCaptureLine(name);
}

void CGame::AddNpcMapMarkers() {
    if (!m_pWorld || !g_pGUI) return;
    for (int i = 0; ICreature* pNpc = m_pWorld->GetNpc(i); ++i) {
        WORD wLink0 = 0, wLink1 = 0;
        BYTE btLink2 = 0, btLink3 = 0;
        pNpc->GetNpcLink(&wLink0, &wLink1, &btLink2, &btLink3);
        if (wLink0 == 0 && btLink2 == 0) continue;
        const Vector3 position = pNpc->GetPosition();
        g_pGUI->AddMapMarker(static_cast<int>(position.x), static_cast<int>(position.y));
    }
}
