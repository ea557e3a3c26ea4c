// The GUI toolkit: screens per mode made from layout files, dialogs and controls addressed by name,
// message boxes, the keyboard focus, the mouse and keys, timers, and the events queued for the program.
// It holds no state of what the program shows: the program puts its texts, lines and bars into the
// controls by name, and hears of clicks and entered lines through its ToolkitHost.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Interface/UInterface.h"
#include "GuiLayout.h"
#include "GuiScript.h"
#include "GuiTrace.h"
#include "Platform/Render.h"

namespace gui {

struct Dialog;

struct Control {
    const ControlDef* def = nullptr;
    Dialog* dialog = nullptr;
    std::string text;  // caption, text, or an edit box's real text
    bool visible = true, enabled = true, checked = false;
    int maximum = 100, value = 0;
    DWORD colour = 0;
    std::vector<std::string> lines;
    // Lists and grids: what each line or cell shows, when the program gave other than its text ("" or
    // past the end: the text itself).
    std::vector<std::string> captions;
    int selected = -1;
    std::string image;
    int channel = -1;           // log views: the channel shown, -1 every channel
    std::vector<POINT> points;  // maps
    POINT self{-1, -1};         // maps: the point drawn apart (none when negative)
    Platform::TextureId texture = 0;
    bool textureTried = false;
    RECT rect{};
};

struct Screen;

struct Dialog {
    const DialogDef* def = nullptr;
    const Screen* screen = nullptr;
    bool visible = true;
    int order = 0;  // drawing order: a dialog shown later lies on top
    RECT rect{};
    std::vector<Control> controls;
};

struct Screen {
    std::string mode;
    Layout layout;
    std::vector<Dialog> dialogs;
};

struct Box {
    std::string id, text;
    int kind = 0;
    RECT rect{};
    RECT buttons[2]{};
    int buttonCount = 0;
    int pressed = -1;
};

struct Event {
    std::string name;
    int code = 0;
    DWORD p1 = 0, p2 = 0;
};

// One line of the log views, as drawn.
struct LogLine {
    std::string text;
    DWORD colour = 0;
    int channel = 0;
};

// What the player did to a grid's cell.
enum class CellAction { Click, RightClick };

// What the toolkit tells the program that uses it.
class ToolkitHost {
public:
    virtual ~ToolkitHost() = default;
    // A screen was made from its layout: the program puts what it holds into the new controls.
    virtual void OnScreenLoaded() {}
    // A button was clicked; called before its click event is raised.
    virtual void OnButtonClicked(const std::string& /*button*/) {}
    // Enter in a line-input edit box, with the line taken out of the box.
    virtual void OnLineEntered(const std::string& /*edit*/, const std::string& /*line*/) {}
    // A mode was set and its dialogs went back to their layout visibility.
    virtual void OnModeSet() {}
    // A grid's cell that holds a text was clicked or right-clicked.
    virtual void OnCellAction(const std::string& /*grid*/, int /*cell*/, CellAction /*action*/) {}
    // A cell's text was dragged onto a cell (of the same or another grid), onto another control that
    // takes the mouse (its name, cell -1), or out of every window (target "" and cell -1). Dropping it
    // on a window elsewhere, or back on its own cell, does nothing.
    virtual void OnCellDropped(const std::string& /*grid*/, int /*cell*/, const std::string& /*target*/,
                               int /*targetCell*/) {}
    // The program said its lists changed (Toolkit::ListsChanged): it puts them into their controls now.
    virtual void OnUpdateLists() {}
};

class Toolkit {
public:
    Toolkit() = default;
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    void SetHost(ToolkitHost* host) { m_pHost = host; }

    // Life cycle and frame.
    // The screens of the modes given are made at once, the others when their mode is first set. False
    // when a given mode's layout cannot be read or parsed (the error line goes to the package log).
    bool Create(int width, int height, const std::vector<std::string>& modes);
    bool SetDevice(HWND window);
    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2);
    int Update(DWORD elapsedMs);
    void Render();
    void SetMode(const char* mode);
    const std::string& Mode() const { return m_mode; }
    // Forgets what passes: boxes, the focus, held buttons.
    void Reset();
    // Makes a mode's screen anew from its layout: every text, line, bar and visibility as the layout
    // gives them.
    void ResetScreen(const std::string& mode);
    void MessageBox(const char* text, const char* id, int kind);

    // Controls and dialogs by name: the current mode's first, then every other mode's.
    // The text of an edit box or text control, or the selected line of a list; never null ("" for an
    // unknown control and a list without a selected line).
    const char* TextOf(const char* control);
    // A list's lines come from the text, one a line, and lose their selection.
    void SetControlText(const char* control, const char* text);
    // A control's own text, whatever its kind; nothing when there is no such control.
    void SetText(const char* control, std::string text);
    // New lines of a list, or the cells' texts of a grid ("" an empty cell); a list's selection stays
    // while it is still one of its lines. The captions are what they show (an item's name for its
    // number); the texts are what events, the probe's lines and the trace's "lines" carry, the captions
    // go to the trace's "shown" line.
    void SetLines(const char* control, const std::vector<std::string>& lines,
                  const std::vector<std::string>& captions = {});
    // What a list's lines or a grid's cells show, one a line; false for another control.
    bool ShownLines(const char* control, std::vector<std::string>* out);
    // The program's lists changed: it is asked for them (ToolkitHost::OnUpdateLists) once, at the frame's
    // update or before anything reads, draws or shows the controls, whichever comes first.
    void ListsChanged() { m_bListsChanged = true; }
    void UpdateLists();
    // A map's points and the one drawn apart.
    void SetPoints(const char* control, const std::vector<POINT>& points, POINT self);
    void SetChecked(const char* control, bool checked);
    void SetControlVisible(const char* control, bool visible);
    // The log channel a log view shows, -1 every channel.
    void SetLogChannel(const char* control, int channel);
    // The text being composed by the input method, shown at the focused edit box's caret until it is
    // composed ("" none).
    void SetComposition(std::string textCp949);
    // Where the caret of the focused edit box was last drawn, for the input method's window; false
    // without a focused edit box.
    bool CaretRect(RECT* out) const;
    void SetControlImage(const char* control, const char* path);
    // colour 0 keeps the bar's colour.
    void SetProgress(const char* control, int maximum, int value, DWORD colour);
    // raise: the change raises the dialog-visible event.
    void ShowDialog(const char* dialog, bool show, bool raise);
    BOOL IsDialogOpen(const char* dialog);
    void SelectTab(const char* checkBox, const char* controlPrefix, int index);
    void SetCursor(const char* cursor);
    void StartTimer(const char* timer, DWORD ms);
    BOOL HasKeyboardFocus();
    // Shown by the mouse until the next Update.
    void ShowNameTag(const char* text, DWORD colour);
    // A line at the bottom of the log views; the oldest go past a bound.
    void AddLogLine(std::string text, DWORD colour, int channel = 0);

    // Events and trace.
    void Raise(const std::string& name, int code, DWORD p1 = 0, DWORD p2 = 0);
    void Trace(const std::string& lineCp949);

    // What the toolkit shows, for tests and the script runner.
    std::vector<std::string> GetVisibleDialogs();
    std::vector<GuiControlState> GetControls();
    bool GetControl(const char* name, GuiControlState* out);
    bool GetControlRect(const char* name, RECT* out);
    std::string GetFocus();
    std::vector<GuiBoxState> GetBoxes();
    size_t GetQueuedEvents() const { return m_events.size(); }
    // "cursor", "nametag" text colour, "tab" check prefix index, "composition", "caret" l t r b,
    // "tooltip" the full caption of the cell or line under the mouse that its room cuts (as last drawn);
    // false for other names.
    bool Value(const std::string& name, std::string* out) const;
    // "timers" name remaining-ms; false for other names.
    bool List(const std::string& name, std::vector<std::string>* out) const;
    // The centre of a box's button ("OK", "YES", "NO"); false when not shown.
    bool GetBoxButtonCentre(const std::string& id, const std::string& answer, POINT* out);
    // The centre of a shown grid's cell; false for another control or a cell it has not.
    bool GetCellCentre(const char* grid, int cell, POINT* out);
    // The middle of a list's line (from 0) that holds a text, for the script's "row".
    bool GetLineCentre(const char* list, int line, POINT* out);
    HWND Window() const { return m_hWnd; }

private:
    // Screens and controls.
    bool ReadLayout(const std::string& mode, Layout* out);
    Screen* LoadScreen(const std::string& mode);
    Screen* AddScreen(const std::string& mode, Layout layout);
    void FreeTextures(Screen& screen);
    void PlaceScreen(Screen* screen);
    Control* FindControl(const char* name);
    Dialog* FindDialog(const char* name);
    Control* FindInCurrent(const std::string& name);
    bool IsShown(const Control* c) const;
    void SetText(Control* c, std::string text);
    void SetDialogVisible(Dialog* d, bool visible, bool raise);
    void TraceShown(const Dialog& d);
    std::string ShownText(const Control* c) const;
    // A list's or grid's lines (or what they show) on one trace line.
    static std::string LinesText(const Control& c, bool captions = false);
    static const std::string& Caption(const Control& c, size_t line);
    void TraceLines(const Control& c);
    GuiControlState StateOf(const Control& c) const;

    // Input.
    Control* ControlAt(int x, int y, Dialog** dialogOut);
    std::vector<Dialog*> DialogsBottomUp();
    bool OverGui(int x, int y);
    bool HasModalBox() const;
    Box* TopModalBox();
    LRESULT TakeButton(WPARAM button, bool down, LRESULT onGui);
    LRESULT OnMouseDown(int x, int y);
    LRESULT OnMouseUp(int x, int y);
    LRESULT OnKey(LPARAM lParam, bool down);
    LRESULT OnChar(unsigned char c);
    void OnClick(Control* c, int y);
    int CellAt(const Control* grid, int x, int y) const;
    RECT CellRect(const Control* grid, int cell) const;
    void DropCell(int x, int y);
    bool OnHotkey(int scan);
    void EditInput(Control* edit, unsigned char c);
    void SetFocus(Control* edit);
    void FocusFirstEdit();
    void FocusNextEdit();
    std::vector<Control*> VisibleEdits();
    void AnswerBox(size_t index, int button);

    // Boxes.
    void PlaceBox(Box* box, size_t index);
    void CloseBox(size_t index);
    void MeasureText(const std::string& text, int* w, int* h);

    // Drawing.
    void DrawDialog(Dialog& d);
    void DrawControl(Control& c);
    void DrawBox(const Box& box, bool active);
    void DrawTextIn(const std::string& text, const RECT& r, Align align, DWORD colour, Platform::FontId font = 0);
    // A caption in whole words on as many lines as the rectangle holds, in the cell font; words that
    // do not fit end it with "..". True when it had to be cut.
    bool DrawCaption(const std::string& text, const RECT& r, DWORD colour);
    // The tooltip of the cell or list line under the mouse (set while drawing).
    void DrawTooltip();
    void DrawGrid(const Control& c);
    void DrawMap(const Control& c);
    void DrawEdit(const Control& c);

    ToolkitHost* m_pHost = nullptr;
    bool m_bListsChanged = false;
    int m_nWidth = 0, m_nHeight = 0;
    HWND m_hWnd = nullptr;
    Platform::Renderer* m_pRenderer = nullptr;
    Platform::FontId m_font = 0;
    Platform::FontId m_cellFont = 0;  // the names in cells and the tooltips
    std::string m_tooltip;

    std::map<std::string, std::unique_ptr<Screen>> m_screens;
    int m_nNextOrder = 0;
    std::string m_mode;
    Screen* m_pScreen = nullptr;

    Control* m_pFocus = nullptr;
    Control* m_pPressed = nullptr;
    Control* m_pHover = nullptr;
    int m_nPressedCell = -1;  // the grid cell under the button when it went down
    WPARAM m_nHeldButtons = 0;    // MK_ flags of the buttons that went down on a window, until their release
    bool m_bMouseTaken = false;   // a press or release fell on a window since the last Update
    bool m_bDragging = false;
    std::string m_composition;
    int ListLineHeight() const;
    RECT m_caret{};
    RECT m_reportedCaret{};  // the caret the input method was last told of
    DWORD m_dwRepeatMs = 0;
    int m_nMouseX = -1, m_nMouseY = -1;
    int m_nPendingLead = -1;

    std::vector<Box> m_boxes;
    std::deque<Event> m_events;
    std::deque<LogLine> m_log;

    GuiTrace m_trace;
    std::unique_ptr<GuiScript> m_pScript;

    std::map<std::string, DWORD> m_timers;
    std::string m_nameTag;
    DWORD m_nameTagColour = 0;
    std::string m_cursor = "CURSOR_NORMAL";
    std::string m_tab;
};

}  // namespace gui
