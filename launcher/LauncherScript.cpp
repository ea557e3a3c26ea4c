/*
 * Turns a text into a list of commands and feeds them to the running launcher. On each Step, Ready
 * tells whether the next command may pass and Perform carries it out. Mouse actions are posted
 * rather than called, so they go through the window's message queue and take effect only after
 * Step has returned. An unknown word is reported on standard error and passed over, so it does not
 * hold the script.
 */
#include "launcher/LauncherScript.h"
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include "Platform/Files.h"
#include "Platform/Render.h"
#include "Platform/System.h"
#include "Platform/Window.h"
#include "launcher/LauncherView.h"
#include "launcher/LauncherWindow.h"
#include "launcher/ServerScreen.h"

bool CLauncherScript::Load(const std::string& path) {
    std::string text;
    if (!Platform::ReadWholeFile(path, &text)) return false;
    Parse(text);
    return true;
}

void CLauncherScript::Parse(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank lines and comments count too, so that the numbers in error messages match the
        // file.
        ++number;
        // Splitting at the line feed leaves the carriage return of a CRLF line behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        Command c;
        c.line = number;
        if (!(words >> c.op) || c.op[0] == '#') continue;
        std::string w;
        while (words >> w) c.args.push_back(w);
        if (c.args.size() > 1) {
            // The search starts behind the op, so that letters inside the op itself are not taken
            // for the argument. For "wait status Ready to go" the rest is "Ready to go", cut from
            // the line so that inner spacing stays as written.
            size_t at = line.find(c.args[0], line.find(c.op) + c.op.size());
            at = line.find_first_not_of(' ', at + c.args[0].size());
            c.rest = at == std::string::npos ? std::string() : line.substr(at);
        }
        m_commands.push_back(std::move(c));
    }
}

bool CLauncherScript::Ready(CLauncher_View& view, const Command& c) {
    if (c.op == "sleep") {
        DWORD ms = c.args.empty() ? 0 : static_cast<DWORD>(std::strtoul(c.args[0].c_str(), nullptr, 10));
        // The first call starts the clock and later calls measure from it; the flag is cleared at
        // the end so that the next sleep starts afresh. A sleep without a number passes at once.
        if (!m_bSleeping) {
            m_bSleeping = true;
            m_dwSleepStart = Platform::GetTickCount();
        }
        if (Platform::GetTickCount() - m_dwSleepStart < ms) return false;
        m_bSleeping = false;
        return true;
    }
    if (c.op != "wait" || c.args.empty()) return true;
    CScreenManager* screens = view.Screens();
    // Without screens or a worker this is null, and the waits that need a worker then hold instead
    // of reading through it.
    CPatchWorker* worker = screens && screens->PatchScreen() ? screens->PatchScreen()->Worker() : nullptr;
    const std::string& what = c.args[0];
    if (what == "succeeded") return worker && worker->GetStatus().m_bSucceeded;
    if (what == "ended") return worker && !worker->IsRunning();
    if (what == "screen")
        return screens && c.args.size() > 1 && screens->OnServerScreen() == (c.args[1] == "server");
    if (what == "notice") return view.Browser() && !view.Browser()->GetBusy();
    // Searching backwards from position 0 can match only at the beginning; with no text given, any
    // status passes.
    if (what == "status") return worker && worker->GetStatus().m_strStatus1.rfind(c.rest, 0) == 0;
    if (what == "file") return c.args.size() > 1 && Platform::FileExists(c.args[1]);
    std::fprintf(stderr, "launcher script line %d: unknown wait \"%s\"\n", c.line, what.c_str());
    return true;
}

void CLauncherScript::Perform(CLauncher_View& view, const Command& c) {
    HWND hwnd = view.Window();
    // With fewer than two arguments the point is 0, which reads as the corner (0, 0).
    auto point = [&]() { return c.args.size() >= 2 ? MAKELPARAM(std::atoi(c.args[0].c_str()), std::atoi(c.args[1].c_str())) : 0; };
    if (c.op == "press") {
        Platform::PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point());
    } else if (c.op == "release") {
        Platform::PostMessage(hwnd, WM_LBUTTONUP, 0, point());
    } else if (c.op == "click") {
        Platform::PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point());
        Platform::PostMessage(hwnd, WM_LBUTTONUP, 0, point());
    } else if (c.op == "dblclick") {
        // Windows reports a double click as down, up, double click, up.
        Platform::PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point());
        Platform::PostMessage(hwnd, WM_LBUTTONUP, 0, point());
        Platform::PostMessage(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point());
        Platform::PostMessage(hwnd, WM_LBUTTONUP, 0, point());
    } else if (c.op == "shot") {
        Platform::Renderer* r = ViewRenderer();
        if (c.args.empty() || !r || !r->SaveBmp(c.args[0], 24))
            std::fprintf(stderr, "launcher script line %d: no frame saved\n", c.line);
    } else if (c.op == "touch") {
        if (!c.args.empty()) {
            // Append mode creates a missing file and leaves the content of an existing one alone.
            if (std::FILE* f = Platform::OpenFile(c.args[0], "ab")) std::fclose(f);
        }
    } else if (c.op == "print") {
        CScreenManager* screens = view.Screens();
        CPatchWorker* worker = screens && screens->PatchScreen() ? screens->PatchScreen()->Worker() : nullptr;
        std::printf("screen=%s selected=%d status1=%s\n", screens && screens->OnServerScreen() ? "server" : "patch",
                    g_nSelectedServer, worker ? worker->GetStatus().m_strStatus1.c_str() : "");
        std::fflush(stdout);
    } else if (c.op == "close") {
        Platform::PostMessage(hwnd, WM_CLOSE, 0, 0);
    } else if (c.op != "wait" && c.op != "sleep") {
        std::fprintf(stderr, "launcher script line %d: unknown command \"%s\"\n", c.line, c.op.c_str());
    }
}

void CLauncherScript::Step(CLauncher_View& view) {
    while (m_nNext < m_commands.size()) {
        const Command& c = m_commands[m_nNext];
        if (!Ready(view, c)) return;
        ++m_nNext;
        bool action = c.op != "wait" && c.op != "sleep";
        Perform(view, c);
        // Waits and sleeps that hold are passed in one go, but an action ends the step, which
        // gives the message loop its turn before the next command.
        if (action) return;
    }
}
