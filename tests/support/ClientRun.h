// The real client program in a temporary installation made from the staged one: the program is copied
// (its folder is the program folder), everything else is linked, and server.ini names the test's
// loopback address. The player acts through a GUI script and the GUI's trace shows what the window
// shows.
#pragma once
#include <chrono>
#include <string>

#include <sys/types.h>

#include "support/Folders.h"

namespace support {

// GUI script lines: the account and password typed into the login dialog (the caller confirms), and the
// whole login up to the character list.
inline const std::string kTypeLogin =
    "wait mode [LOGIN_MODE]\n"
    "wait focus EDT_LOGIN_ID\n"
    "type tester\n"
    "key TAB\n"
    "type pa55word\n";
inline const std::string kLogInToSelection = kTypeLogin + "key ENTER\n" + "wait mode [CHARSELECT_MODE]\n";

class ClientRun {
public:
    ClientRun();
    ~ClientRun();
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    const std::string& Root() const { return m_root.Path(); }

    // Puts bytes in place of the installation's file name (a path below the root; each part matched
    // without regard to case, as the program finds its files): the linked folders on the way become
    // folders of their own whose entries link to the stage's. Before Start.
    bool ReplaceFile(const std::string& name, const std::string& bytes);

    // Starts the program ("NOCHECK", as the launcher does) with the login and game server at address.
    bool Start(const std::string& address, const std::string& guiScript);
    // Waits for the program to end by itself; false while it still runs after the wait.
    bool WaitExit(std::chrono::milliseconds wait = std::chrono::seconds(30));
    // Asks the program to end as a closed window would (SIGTERM becomes the window's close).
    bool Terminate();
    bool Running() const { return m_pid > 0; }
    int ExitCode() const { return m_nExitCode; }

    // The GUI's trace with the World's effect lines ("effect <name>") among its own (UTF-8), the error log
    // (CP949) and what the program wrote to its standard streams.
    std::string Trace() const { return m_root.Read("trace.txt"); }
    std::string Log() const { return m_root.Read("errlog.txt"); }
    std::string Output() const { return m_root.Read("output.txt"); }
    // Until the trace has that whole line.
    bool WaitTrace(const std::string& line, std::chrono::milliseconds wait = std::chrono::seconds(30)) const;

private:
    TempFolder m_root{"vd-frontend-run"};
    pid_t m_pid = -1;
    int m_nExitCode = -1;
};

}  // namespace support
