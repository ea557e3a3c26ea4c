#include "GameChat.h"

#include "GuiText.h"

namespace gui {
namespace {

constexpr size_t kMaxChatLines = 500;

}  // namespace

void GameChat::AddLine(std::string_view name, std::string_view text, DWORD colour, int tab) {
    GuiChatLine line{std::string(name), std::string(text), colour, tab};
    m_toolkit.Trace("chat " + std::to_string(tab) + " " +
                    (line.name.empty() ? std::string("-") : EscapeLine(line.name)) + " " + EscapeLine(line.text));
    m_toolkit.AddLogLine(line.name.empty() ? line.text : line.name + ": " + line.text, colour);
    m_lines.push_back(std::move(line));
    if (m_lines.size() > kMaxChatLines) m_lines.pop_front();
}

void GameChat::OnLineEntered(const std::string& edit, const std::string& line) {
    m_entered = line;
    m_bEntered = true;
    m_toolkit.Raise(edit, GUIEVENT_CHAT_ENTER, 0, 0);
}

const char* GameChat::EnteredText() const { return m_bEntered ? m_entered.c_str() : nullptr; }

const char* GameChat::WhisperTarget() const { return m_whisperTarget.empty() ? nullptr : m_whisperTarget.c_str(); }

void GameChat::SetWhisperTarget(const char* name) { m_whisperTarget = S(name); }

void GameChat::SetWhisperSender(const char* name) { m_whisperSender = S(name); }

std::vector<GuiChatLine> GameChat::Lines() const { return {m_lines.begin(), m_lines.end()}; }

bool GameChat::Value(const std::string& name, std::string* out) const {
    if (name == "whispertarget") *out = m_whisperTarget;
    else if (name == "whispersender") *out = m_whisperSender;
    else if (name == "chattext") *out = m_bEntered ? m_entered : "";
    else return GameState::Value(name, out);
    return true;
}

}  // namespace gui
