// Chat: the lines shown on the chat tabs, the line the player entered last, and the whisper names.
//
// Trace lines (VD_GUI_TRACE): "chat <tab> <name or -> <text>" for every line added, then
// "chatcolour <colour as 8 hex digits>" for it.
//
// On the game screen: the tab checks "CHK_CHAT_TAB<n>" choose the lines shown ("All", tab 0, shows every
// line) and the channel an entered line goes out on (the tab's number, raised as p2 of the chat-enter
// event). "BTN_CHAT_WHISPER" shows the whisper target; clicking it drops the target, or, without one,
// makes the sender of the last whisper the target. The friend window's "BTN_FRIEND_WHISPER" makes the
// selected friend the target; "BTN_FRIEND_REMOVE" does so too and raises the friend-remove event.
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

    // "whispertarget", "whispersender", "chattext", "chatchannel".
    bool Value(const std::string& name, std::string* out) const override;
    bool OnClick(const std::string& control) override;
    void OnModeSet() override;

private:
    void ShowTabs();
    void ShowWhisper();

    int m_nChannel = 0;
    std::deque<GuiChatLine> m_lines;
    std::string m_entered;
    bool m_bEntered = false;
    std::string m_whisperTarget, m_whisperSender;
};

}  // namespace gui
