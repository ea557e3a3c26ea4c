// Observing and driving the GUI from outside the process.
//
// Trace (env VD_GUI_TRACE=<file>): lines appended in UTF-8, flushed one by one:
//   mode <mode>                         a mode was set (not repeated for the same mode)
//   show <dialog> / hide <dialog>       a dialog of the current mode became visible / hidden; a shown
//                                       dialog is followed by "text" lines for its texts that differ
//                                       from its layout (set while it was not in view)
//   focus <edit> / focus -              the keyboard focus moved
//   box <id or -> <kind> <text>         a message box opened (text with \n, \t and \\ escaped)
//   boxclose <id or ->                  a box closed (answered, replaced or reset)
//   text <control> <text>               a control's shown text changed (a password box shows stars)
//   lines <control> <l1>|<l2>|...       a list's lines or a grid's cells changed (also when its dialog
//                                       comes into view); empty cells are empty between the bars
//   shown <control> <c1>|<c2>|...       follows "lines" when the lines show other than their texts
//                                       (a cell holding an item's number shows its name)
//   event <name or -> <code> <p1> <p2>  an event was queued for PollEvent (key events have no name)
//   ...                                 and the lines that the program using the toolkit adds itself
//
// Script (env VD_GUI_SCRIPT=<file>): one command a line, run in order; a wait holds the script until
// it comes true (it never times out: the test around the program does). Actions are posted to the
// window as the player's own messages (mouse move, button down and up at a control's centre, WM_CHAR
// bytes, key down and up with set-1 scan codes), at most one action a frame.
//   # comment, and blank lines
//   wait mode <mode>                    the current mode is <mode>
//   wait box <id or ->                  a box with that id is open
//   wait nobox [<id or ->]              no box with that id (no box at all without an argument)
//   wait visible <control>              the control or dialog is shown
//   wait hidden <control>               it is not shown
//   wait text <control> <text>          its shown text is <text> (UTF-8, \n for a line break; may be empty)
//   wait focus <edit or ->              the keyboard focus is there
//   wait event <name>                   an event of that name has been raised (each one is counted once)
//   wait line <control> <text>          a list, grid, map or log view of that name holds the line (UTF-8)
//   click <control>                     waits until it is shown and no box with buttons is up, then clicks it
//   press <control> / release <control> the button down at its centre / the button up where it went down
//   clickat <x> <y>                     a click at a point of the client area
//   moveat <x> <y>                      the mouse moves to a point of the client area (no button)
//   rightclickat <x> <y>                a click of the second button there
//   cell <grid> <n> / rightcell <grid> <n>   a click / a right click on a grid's cell (from 0)
//   row <list> <n>                      a click on a list's line (from 0), which selects it
//   drag <grid> <n> <grid> <m>          the button down on a cell, up on another grid's (or the same) cell
//   dragat <grid> <n> <x> <y>           the button down on a cell, up at a point
//   answer <id or -> OK|YES|NO          waits until that box takes the input, then clicks its button
//   type <text>                         the rest of the line, UTF-8, sent as CP949 WM_CHAR bytes
//   key <key> / keydown <key> / keyup <key>   TAB ENTER ESC BACKSPACE SPACE ALT SHIFT, 0-9, A-Z, F1-F12,
//                                       or SCAN<n>; key is down then up
//   sleep <ms>
//   close                               asks the window to close (WM_CLOSE)
#include "GuiScript.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Common/PackageLog.h"
#include "GuiToolkit.h"
#include "Platform/Files.h"
#include "Platform/System.h"
#include "Platform/Text.h"
#include "Platform/Window.h"

namespace gui {
namespace {

struct KeyInfo {
    WPARAM vk;
    int scan;
};

bool LookUpKey(const std::string& name, KeyInfo* out) {
    static const std::map<std::string, KeyInfo> named = {
        {"TAB", {VK_TAB, 15}},     {"ENTER", {VK_RETURN, 28}}, {"ESC", {VK_ESCAPE, 1}},
        {"BACKSPACE", {VK_BACK, 14}}, {"SPACE", {VK_SPACE, 57}}, {"ALT", {VK_MENU, 56}},
        {"SHIFT", {VK_SHIFT, 42}}, {"CTRL", {VK_CONTROL, 29}}, {"UP", {VK_UP, 72}},
        {"DOWN", {VK_DOWN, 80}},   {"LEFT", {VK_LEFT, 75}},    {"RIGHT", {VK_RIGHT, 77}},
    };
    auto it = named.find(name);
    if (it != named.end()) {
        *out = it->second;
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        *out = {static_cast<WPARAM>(name[0]), name[0] == '0' ? 11 : name[0] - '1' + 2};
        return true;
    }
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        static const int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        *out = {static_cast<WPARAM>(name[0]), letters[name[0] - 'A']};
        return true;
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12) {
            *out = {VK_F1 + static_cast<WPARAM>(n - 1), n <= 10 ? 58 + n : 86 + n - 10};
            return true;
        }
    }
    if (name.rfind("SCAN", 0) == 0 && name.size() > 4) {
        int n = std::atoi(name.c_str() + 4);
        if (n > 0 && n < 256) {
            *out = {0, n};
            return true;
        }
    }
    return false;
}

LPARAM KeyLParam(int scan, bool up) {
    uintptr_t l = 1u | (static_cast<uintptr_t>(scan & 0xFF) << 16);
    if (up) l |= (1u << 30) | (1u << 31);
    return static_cast<LPARAM>(l);
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : n);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The part of line after its first n words and the blank that follows them.
std::string RestAfterWords(const std::string& line, int n) {
    size_t i = 0;
    for (int w = 0; w < n; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    if (i < line.size()) ++i;  // the one separating blank
    return i <= line.size() ? line.substr(i) : std::string();
}

void Post(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { Platform::PostMessage(hwnd, msg, w, l); }

void PostClick(HWND hwnd, int x, int y, bool right = false) {
    Post(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Post(hwnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
    Post(hwnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

bool CentreOf(Toolkit& gui, const std::string& control, POINT* out) {
    GuiControlState s;
    if (!gui.GetControl(control.c_str(), &s) || !s.visible) return false;
    out->x = (s.rect.left + s.rect.right) / 2;
    out->y = (s.rect.top + s.rect.bottom) / 2;
    return true;
}

bool HasButtonBox(Toolkit& gui) {
    for (const GuiBoxState& b : gui.GetBoxes())
        if (b.kind != 0) return true;
    return false;
}

}  // namespace

bool GuiScript::Load(const std::string& path) {
    std::string text;
    if (!Platform::ReadWholeFile(path, &text)) {
        WritePackageLog("GUI script: cannot read %s", path.c_str());
        return false;
    }
    return Parse(text);
}

bool GuiScript::Parse(const std::string& text) {
    static const std::map<std::string, size_t> minimumWords = {
        {"wait", 2},  {"click", 1}, {"press", 1},   {"release", 1}, {"clickat", 2}, {"moveat", 2}, {"rightclickat", 2}, {"answer", 2},
        {"type", 0},  {"key", 1},   {"keydown", 1}, {"keyup", 1},   {"sleep", 1},   {"close", 0},
        {"cell", 2},  {"rightcell", 2}, {"row", 2}, {"drag", 4}, {"dragat", 4},
    };
    static const std::map<std::string, size_t> waitWords = {
        {"mode", 1}, {"box", 1}, {"nobox", 0}, {"visible", 1}, {"hidden", 1}, {"text", 1}, {"focus", 1}, {"event", 1},
        {"line", 1},
    };
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        Command c;
        c.op = words[0];
        c.line = lineNo;
        c.args.assign(words.begin() + 1, words.end());
        auto known = minimumWords.find(c.op);
        bool ok = known != minimumWords.end() && c.args.size() >= known->second;
        if (ok && c.op == "wait") {
            auto w = waitWords.find(c.args[0]);
            ok = w != waitWords.end() && c.args.size() >= 1 + w->second;
            if (ok && (c.args[0] == "text" || c.args[0] == "line")) {
                c.args.resize(2);
                c.args.push_back(Unescape(RestAfterWords(line, 3)));
            }
        }
        if (ok && c.op == "type") c.args = {RestAfterWords(line, 1)};
        if (ok && (c.op == "key" || c.op == "keydown" || c.op == "keyup")) {
            KeyInfo k;
            ok = LookUpKey(c.args[0], &k);
        }
        if (ok && c.op == "answer") ok = c.args[1] == "OK" || c.args[1] == "YES" || c.args[1] == "NO";
        if (!ok) {
            WritePackageLog("GUI script: line %d not understood: %s", lineNo, line.c_str());
            continue;
        }
        m_commands.push_back(std::move(c));
    }
    return true;
}

void GuiScript::OnEvent(const std::string& name) { ++m_seenEvents[name]; }

bool GuiScript::Ready(Toolkit& gui, const Command& c) {
    if (c.op != "wait") return true;
    const std::string& what = c.args[0];
    const std::string arg = c.args.size() > 1 ? c.args[1] : std::string();
    if (what == "mode") return gui.Mode() == arg;
    if (what == "box" || what == "nobox") {
        bool found = false;
        for (const GuiBoxState& b : gui.GetBoxes())
            if (c.args.size() < 2 || b.id == (arg == "-" ? std::string() : arg)) found = true;
        return what == "box" ? found : !found;
    }
    GuiControlState s;
    bool exists = gui.GetControl(arg.c_str(), &s);
    if (what == "visible") return exists && s.visible;
    if (what == "hidden") return !exists || !s.visible;
    if (what == "text") return exists && s.text == Platform::Utf8ToCp949(c.args[2]);
    if (what == "line") {
        const std::string line = Platform::Utf8ToCp949(c.args[2]);
        return exists && std::find(s.lines.begin(), s.lines.end(), line) != s.lines.end();
    }
    if (what == "focus") return gui.GetFocus() == (arg == "-" ? std::string() : arg);
    if (what == "event") {
        auto it = m_seenEvents.find(arg);
        if (it == m_seenEvents.end() || it->second == 0) return false;
        --it->second;
        return true;
    }
    return true;
}

// Returns false when the action must wait.
bool GuiScript::Perform(Toolkit& gui, const Command& c) {
    HWND hwnd = gui.Window();
    if (c.op == "click" || c.op == "press") {
        POINT p;
        if (HasButtonBox(gui) || !CentreOf(gui, c.args[0], &p)) return false;
        if (c.op == "click") {
            PostClick(hwnd, p.x, p.y);
        } else {
            Post(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
            Post(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
            m_lastPress = p;
        }
    } else if (c.op == "release") {
        POINT p = m_lastPress;
        if (!CentreOf(gui, c.args[0], &p)) p = m_lastPress;
        Post(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    } else if (c.op == "cell" || c.op == "rightcell" || c.op == "drag" || c.op == "dragat") {
        POINT from, to;
        if (HasButtonBox(gui) || !gui.GetCellCentre(c.args[0].c_str(), std::atoi(c.args[1].c_str()), &from))
            return false;
        if (c.op == "cell") {
            PostClick(hwnd, from.x, from.y);
        } else if (c.op == "rightcell") {
            Post(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
            Post(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(from.x, from.y));
            Post(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(from.x, from.y));
        } else {
            if (c.op == "drag" && !gui.GetCellCentre(c.args[2].c_str(), std::atoi(c.args[3].c_str()), &to)) return false;
            if (c.op == "dragat") to = {std::atoi(c.args[2].c_str()), std::atoi(c.args[3].c_str())};
            Post(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
            Post(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
            Post(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
            Post(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        }
    } else if (c.op == "row") {
        POINT p;
        if (!gui.GetLineCentre(c.args[0].c_str(), std::atoi(c.args[1].c_str()), &p)) return false;
        PostClick(hwnd, p.x, p.y);
    } else if (c.op == "clickat" || c.op == "rightclickat") {
        PostClick(hwnd, std::atoi(c.args[0].c_str()), std::atoi(c.args[1].c_str()), c.op == "rightclickat");
    } else if (c.op == "moveat") {
        Post(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(std::atoi(c.args[0].c_str()), std::atoi(c.args[1].c_str())));
    } else if (c.op == "answer") {
        POINT p;
        if (!gui.GetBoxButtonCentre(c.args[0] == "-" ? std::string() : c.args[0], c.args[1], &p)) return false;
        PostClick(hwnd, p.x, p.y);
    } else if (c.op == "type") {
        for (unsigned char b : Platform::Utf8ToCp949(c.args[0])) Post(hwnd, WM_CHAR, b, 1);
    } else if (c.op == "key" || c.op == "keydown" || c.op == "keyup") {
        KeyInfo k{};
        LookUpKey(c.args[0], &k);
        // Alt comes as a system key, as the window's own keyboard gives it.
        bool alt = k.vk == VK_MENU;
        LPARAM context = alt ? (LPARAM{1} << 29) : 0;
        if (c.op != "keyup") Post(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, k.vk, KeyLParam(k.scan, false) | context);
        if (c.op != "keydown") Post(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, k.vk, KeyLParam(k.scan, true));
    } else if (c.op == "close") {
        Post(hwnd, WM_CLOSE, 0, 0);
    }
    return true;
}

void GuiScript::Step(Toolkit& gui) {
    if (!gui.Window()) return;
    while (m_nNext < m_commands.size()) {
        const Command& c = m_commands[m_nNext];
        if (c.op == "sleep") {
            DWORD now = Platform::GetTickCount();
            if (!m_bSleeping) {
                m_bSleeping = true;
                m_dwSleepStart = now;
            }
            if (now - m_dwSleepStart < static_cast<DWORD>(std::atol(c.args[0].c_str()))) return;
            m_bSleeping = false;
            ++m_nNext;
            continue;
        }
        if (c.op == "wait") {
            if (!Ready(gui, c)) return;
            ++m_nNext;
            continue;
        }
        if (!Perform(gui, c)) return;
        ++m_nNext;
        return;  // one action a frame: its messages are handled before the next command looks
    }
}

}  // namespace gui
