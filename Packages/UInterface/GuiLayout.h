// The screens of one GUI mode as read from its layout file ("GUI/<NAME>.ui" for the mode "[<NAME>]").
#pragma once
#include <string>
#include <vector>
#include "Platform/WinTypes.h"

namespace gui {

enum class Kind { Dialog, Button, Text, Edit, Progress, Check, Picture, List, Log, Grid, Map };

// Where the 800x600 design area's coordinates are pinned on a screen of another size.
enum class Anchor { Center, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };

enum class Align { Left, Center, Right };

struct ControlDef {
    Kind kind = Kind::Text;
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;   // relative to the dialog
    std::string caption;              // CP949
    bool password = false;            // edit boxes shown as stars
    bool lineInput = false;           // edit box whose Enter hands its line over and empties it
    int maxLength = 0;                // edit boxes: bytes, 0 unlimited (255 at most)
    bool checked = false;
    bool repeat = false;              // buttons that report being held
    bool hidden = false;
    bool disabled = false;
    int maximum = 100, value = 0;     // progress bars
    DWORD colour = 0;                 // 0: the kind's own colour
    std::string file;                 // pictures
    Align align = Align::Left;
    std::vector<std::string> lines;   // string lists; grids: the labels of empty cells
    int cols = 0, rows = 0;           // grids
    int channel = -1;                 // log views: the one channel shown, -1 every channel
    int extent = 500;                 // maps: the coordinates shown run from 0 to extent
    int hotkey = 0;                   // buttons and checks: the key (set-1 scan code) that clicks them
    std::string closeDialog;          // on click: hide this dialog ("" none; "." its own dialog)
    std::string showDialog;           // on click: show this dialog
    std::string toggleDialog;         // on click: toggle this dialog
    int eventCode = 0;                // on click: raise this event too (after the click)
    DWORD eventP1 = 0, eventP2 = 0;
};

struct DialogDef {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;   // design coordinates
    Anchor anchor = Anchor::Center;
    bool visible = true;
    bool frame = true;                // drawn with a panel and border
    std::string title;                // CP949
    std::vector<ControlDef> controls;
};

struct Layout {
    int designWidth = 800, designHeight = 600;
    std::vector<DialogDef> dialogs;
};

// Parses a layout text (UTF-8). On failure returns false with "line N: what" in error; a text without
// any statement (empty, or only comments) is refused.
bool ParseLayout(const std::string& text, Layout* out, std::string* error);
// Reads and parses a layout file through the file resolver.
bool LoadLayoutFile(const std::string& path, Layout* out, std::string* error);

// The file of a mode: "[<NAME>]" -> "GUI/<NAME>.ui"; "" for a name that is not a plain mode name.
std::string LayoutFileOfMode(const std::string& mode);

}  // namespace gui
