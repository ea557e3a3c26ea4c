// Chat: the lines shown on the chat tabs, the line the player entered last, and the whisper names.
//
// Trace line (VD_GUI_TRACE): "chat <tab> <name or -> <text>" for every line added.
#pragma once
#include <deque>
#include <string_view>

#include "GameState.h"

namespace gui {

class GameChat : public GameState {
public:
    explicit GameChat(Toolkit& toolkit) : GameState(toolkit) {}

    // The text is kept literally; every tab shows in the log views, "name: text" when there is a name.
    void AddLine(std::string_view name, std::string_view text, DWORD colour, int tab);
    // A line entered in the chat input: kept, and raised as the chat-enter event.
    void OnLineEntered(const std::string& edit, const std::string& line);
    // The line entered last; null before the first (unlike "", which is an entered empty line).
    const char* EnteredText() const;
    // null when there is none.
    const char* WhisperTarget() const;
    void SetWhisperTarget(const char* name);
    void SetWhisperSender(const char* name);
    std::vector<GuiChatLine> Lines() const;

    // "whispertarget", "whispersender", "chattext".
    bool Value(const std::string& name, std::string* out) const override;

private:
    std::deque<GuiChatLine> m_lines;
    std::string m_entered;
    bool m_bEntered = false;
    std::string m_whisperTarget, m_whisperSender;
};

}  // namespace gui
