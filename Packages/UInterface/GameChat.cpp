/*
 * Takes chat lines in, passes them to the log views and keeps the latest ones, and holds the
 * entered line and the whisper names for the client to fetch. Events carry no text: the state is
 * stored first, then the event is raised, and the client reads it through EnteredText or
 * WhisperTarget. ShowTabs and ShowWhisper copy the state into the controls after a change and when
 * a mode is set.
 */
#include "GameChat.h"

#include <cstdio>

#include "GuiText.h"

namespace gui {
namespace {

constexpr size_t kMaxChatLines = 500;
constexpr int kChannels = 8;
constexpr char kTabPrefix[] = "CHK_CHAT_TAB";

}  // namespace

void GameChat::AddLine(std::string_view name, std::string_view text, DWORD colour, int tab) {
    GuiChatLine line{std::string(name), std::string(text), colour, tab};
    m_toolkit.Trace("chat " + std::to_string(tab) + " " +
                    (line.name.empty() ? std::string("-") : EscapeLine(line.name)) + " " + EscapeLine(line.text));
    char szColour[16];
    std::snprintf(szColour, sizeof szColour, "%08x", static_cast<unsigned>(colour));
    m_toolkit.Trace(std::string("chatcolour ") + szColour);
    m_toolkit.AddLogLine(line.name.empty() ? line.text : line.name + ": " + line.text, colour, tab);
    // The move empties the line, so the trace and the log view have to be served before it.
    m_lines.push_back(std::move(line));
    // Each call adds one line, so dropping a single old one is enough to hold the limit.
    if (m_lines.size() > kMaxChatLines) m_lines.pop_front();
}

void GameChat::OnLineEntered(const std::string& edit, const std::string& line) {
    // Stored before the event is raised, so that a handler asking for EnteredText gets this line
    // and not the one before.
    m_entered = line;
    m_bEntered = true;
    m_toolkit.Raise(edit, GUIEVENT_CHAT_ENTER, 0, static_cast<DWORD>(m_nChannel));
}

bool GameChat::OnClick(const std::string& control) {
    if (control == "BTN_CHAT_WHISPER") {
        m_whisperTarget = m_whisperTarget.empty() ? m_whisperSender : std::string();
        ShowWhisper();
        return true;
    }
    // The friend list's buttons act on the selected friend; removing goes by the whisper target.
    if (control == "BTN_FRIEND_WHISPER" || control == "BTN_FRIEND_REMOVE") {
        const std::string selected = S(m_toolkit.TextOf("SSTR_FRIEND_LIST"));
        // With no friend selected the click is used up and the whisper target stays as it was.
        if (selected.empty()) return true;
        m_whisperTarget = selected;
        ShowWhisper();
        if (control == "BTN_FRIEND_REMOVE") m_toolkit.Raise(control, GUIEVENT_FRIEND_REMOVE);
        return true;
    }
    // The array's size counts its terminator, so this demands the prefix and exactly one more
    // character: "CHK_CHAT_TAB3" passes, "CHK_CHAT_TAB12" does not. The range check below then
    // turns away 8, 9 and non-digits.
    if (control.rfind(kTabPrefix, 0) != 0 || control.size() != sizeof kTabPrefix) return false;
    const int tab = control.back() - '0';
    if (tab < 0 || tab >= kChannels) return false;
    m_nChannel = tab;
    ShowTabs();
    return true;
}

void GameChat::ShowTabs() {
    for (int i = 0; i < kChannels; ++i)
        m_toolkit.SetChecked((kTabPrefix + std::to_string(i)).c_str(), i == m_nChannel);
    // Tab 0 shows all lines, which the log view is told with -1; the other tabs pass their own
    // number.
    m_toolkit.SetLogChannel("CHAT_LINES", m_nChannel == 0 ? -1 : m_nChannel);
}

void GameChat::ShowWhisper() {
    m_toolkit.SetText("BTN_CHAT_WHISPER", m_whisperTarget.empty() ? "Whisper" : "To " + m_whisperTarget);
    m_toolkit.SetText("TXT_WHISPER_SENDER", m_whisperSender.empty() ? "" : "From " + m_whisperSender);
}

void GameChat::OnModeSet() {
    ShowTabs();
    ShowWhisper();
}

// The pointer is into the kept string, so it holds good until the next line is entered.
const char* GameChat::EnteredText() const { return m_bEntered ? m_entered.c_str() : nullptr; }

const char* GameChat::WhisperTarget() const { return m_whisperTarget.empty() ? nullptr : m_whisperTarget.c_str(); }

void GameChat::SetWhisperTarget(const char* name) {
    m_whisperTarget = S(name);
    ShowWhisper();
}

void GameChat::SetWhisperSender(const char* name) {
    m_whisperSender = S(name);
    ShowWhisper();
}

std::vector<GuiChatLine> GameChat::Lines() const { return {m_lines.begin(), m_lines.end()}; }

bool GameChat::Value(const std::string& name, std::string* out) const {
    if (name == "whispertarget") *out = m_whisperTarget;
    else if (name == "whispersender") *out = m_whisperSender;
    else if (name == "chattext") *out = m_bEntered ? m_entered : "";
    else if (name == "chatchannel") *out = std::to_string(m_nChannel);
    else return GameState::Value(name, out);
    return true;
}

}  // namespace gui
