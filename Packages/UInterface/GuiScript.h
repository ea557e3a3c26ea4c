// Player actions for tests that run the real program (VD_GUI_SCRIPT): run in order, each waiting for its
// condition, and performed as window messages posted to the GUI's window.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "Platform/WinTypes.h"

namespace gui {

class Toolkit;

class GuiScript {
public:
    // Reads the script; false when the file cannot be read. Lines that do not parse are reported on
    // standard error and skipped.
    bool Load(const std::string& path);
    bool Parse(const std::string& text);
    // Runs what can run this frame: waits that hold are passed, and at most one action is posted.
    void Step(Toolkit& gui);
    // Told of every raised event, for "wait event".
    void OnEvent(const std::string& name);
    bool Finished() const { return m_nNext >= m_commands.size(); }

private:
    struct Command {
        std::string op;
        std::vector<std::string> args;  // words; for "type" and "wait text" the rest of the line is the last
        int line = 0;
    };
    bool Ready(Toolkit& gui, const Command& c);
    bool Perform(Toolkit& gui, const Command& c);

    std::vector<Command> m_commands;
    size_t m_nNext = 0;
    bool m_bSleeping = false;
    DWORD m_dwSleepStart = 0;
    std::map<std::string, int> m_seenEvents;
    POINT m_lastPress{};
};

}  // namespace gui
