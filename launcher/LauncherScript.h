// Player actions for tests that run the real launcher (the file named by VD_LAUNCHER_SCRIPT), one per
// line, run in order on the repaint timers; a wait holds the script until its condition is true:
//   wait succeeded | wait ended | wait screen patch|server | wait notice | wait status TEXT (status line 1 begins with it) | wait file PATH
//   press X Y | release X Y | click X Y | dblclick X Y   (posted to the window as mouse messages)
//   sleep MS | shot FILE (the last frame as BMP) | touch FILE | print | close
// "print" writes "screen=... selected=... status1=..." to standard output.
#pragma once
#include <string>
#include <vector>
#include "Platform/WinTypes.h"

class CLauncher_View;

class CLauncherScript {
public:
    bool Load(const std::string& path);
    void Parse(const std::string& text);
    // Passes the waits that hold and performs at most one action.
    void Step(CLauncher_View& view);
    bool Finished() const { return m_nNext >= m_commands.size(); }

private:
    struct Command {
        std::string op;
        std::vector<std::string> args;
        std::string rest;  // everything after the op's first word of arguments, for texts
        int line = 0;
    };
    bool Ready(CLauncher_View& view, const Command& c);
    void Perform(CLauncher_View& view, const Command& c);

    std::vector<Command> m_commands;
    size_t m_nNext = 0;
    bool m_bSleeping = false;
    DWORD m_dwSleepStart = 0;
};
