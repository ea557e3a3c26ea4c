// The GUI component: screens per mode from layout files, drawn through the window's renderer.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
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
    int selected = -1;
    std::string image;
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

// Choices of the creation form.
struct CreationForm {
    int sex = 0, hair = 1, face = 1, coat = 1, pants = 1;
};

class CUInterface : public UInterface, public IGuiProbe {
public:
    CUInterface();
    ~CUInterface() override;

    // UInterface: life cycle and frame.
    int Create(int width, int height, int flags) override;
    int SetDevice(HWND window, Input* input) override;
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) override;
    int Update(DWORD elapsedMs) override;
    void Render() override;
    void SetMode(const char* mode) override;
    void Reset() override;
    void MessageBox(const char* text, const char* id, int kind) override;
    IGuiProbe* GetProbe() override { return this; }

    // Controls and dialogs.
    const char* GetControlText(const char* control) override;
    void SetControlText(const char* control, const char* text, int flags) override;
    void SetControlNumber(const char* control, DWORD number, int flags) override;
    void SetControlImage(const char* control, const char* path) override;
    void SetProgress(const char* control, int maximum, int value, int flag, DWORD colour) override;
    void ShowDialog(const char* dialog, BOOL show, int flags) override;
    BOOL IsDialogOpen(const char* dialog) override;
    void SelectTab(const char* checkBox, const char* controlPrefix, int index) override;
    void SetCursor(const char* cursor) override;
    void StartTimer(const char* timer, DWORD ms) override;
    BOOL HasKeyboardFocus() override;
    BOOL IsLeadByte(const char* p) override;
    void ShowNameTag(const char* text, DWORD colour) override;
    void SetCamera(IComponent* camera) override;

    // Character list and creation.
    void ClearCharacterList() override;
    void SetCharacterSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1, WORD look1,
                          WORD look2, WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2, BYTE slot) override;
    void RemoveCharacterSlot(int slot) override;
    void GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) override;
    void GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                          BYTE* job) override;
    int GetSelectedSlot() override;

    // Chat.
    void AddChatLine(std::string_view name, std::string_view text, DWORD colour, int unused, int tab) override;
    const char* GetChatText() override;
    const char* GetWhisperTarget() override;
    void SetWhisperTarget(const char* name) override;
    void SetWhisperSender(const char* name) override;

    // Characters, friends, party, guild.
    void AddCharacter(DWORD id, const char* name, BYTE b, DWORD value) override;
    void RemoveCharacter(DWORD id, const char* name) override;
    void AddFriend(const char* name) override;
    void RemoveFriend(const char* name) override;
    BOOL IsFriend(const char* name) override;
    void AddPartyMember(DWORD id, const char* name, DWORD v1, DWORD v2, DWORD v3, DWORD v4) override;
    void RemovePartyMember(DWORD id) override;
    void ClearParty() override;
    BOOL IsPartyMember(DWORD id) override;
    void AddPartyBoardEntry(const char* title, DWORD v1, DWORD v2, DWORD v3, DWORD v4, DWORD v5) override;
    void AddGuildMember(const char* name, BYTE b, DWORD value) override;
    void ClearGuildMembers() override;
    void SetWarGuildInfo(int row, const char* text1, BYTE b1, DWORD d1, const char* text2, BYTE b2,
                         DWORD d2) override;
    void SetCastleListItem(int index, DWORD value) override;
    void SetNameFlag(const char* name, BOOL on) override;

    // Items, storage, trade, shops.
    void AddInventoryItem(DWORD uid, DWORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int isNew) override;
    void RemoveInventoryItem(DWORD uid) override;
    void AddItemEntry(DWORD uid, WORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int flags) override;
    void RemoveItemEntry(DWORD uid) override;
    int EquipItem(DWORD uid, WORD type) override;
    int UnequipItem(DWORD uid, int flags) override;
    WORD GetEquippedItem(int position) override;
    BOOL HasEmptyInventorySlot() override;
    BOOL HasRoomForItem(WORD type) override;
    void SetWeaponItem(int item) override;
    void SetWeight(int current, int maximum) override;
    void AddStorageItem(DWORD item, WORD value, BYTE b) override;
    void RemoveStorageItem(DWORD item) override;
    void ClearStorage() override;
    void ShowStorage(BOOL show) override;
    void AddServerStorageItem(DWORD item, WORD value, BYTE b) override;
    void RemoveServerStorageItem(DWORD item) override;
    void ClearServerStorage() override;
    void AddTradeItem(DWORD item, WORD value, BYTE b1, BYTE b2, BOOL mine) override;
    void ShowTradeWindow(BOOL show) override;
    void ShowMyShop(BOOL show) override;
    void ShowPlayerShop(BOOL show) override;
    void AddPlayerShopItem(DWORD d1, DWORD d2, DWORD d3, BYTE b) override;
    void ClearCashShop() override;
    void AddCashShopEntry(DWORD value) override;
    void AddCashShopItem(DWORD v1, DWORD v2, DWORD v3) override;

    // Own character and world.
    void SetPlayerName(const char* name) override;
    void SetPlayerPosition(int x, int y) override;
    void SetPlayerAlive(BOOL alive) override;
    void SetHP(int maximum, int current) override;
    void SetMP(int maximum, int current) override;
    void SetClassExp(int cls, DWORD maximum, DWORD experience, int flag) override;
    void SetTypeValue(int index, WORD value) override;
    void SetJob(BYTE job) override;
    void SetInfo1(DWORD value) override;
    void SetInfo2(DWORD value) override;
    void SetTargetInfo(DWORD id, int maximumHp, int hp, const char* name) override;
    void SetDirection(float dx, float dy) override;
    void SetMapID(WORD map) override;
    void SetMiniMap(int map) override;
    void AddMapMarker(int x, int y) override;
    void AddSkill(WORD skill) override;
    BOOL Refresh() override;
    void SetSoundSettings(int musicOn, int musicVolume, int effectsOn, int effectsVolume) override;
    void SetPetInfo(const char* name, BYTE b, DWORD d1, DWORD exp, DWORD expMaximum, WORD w1, WORD w2, WORD w3,
                    WORD w4, WORD w5, WORD w6, WORD w7, WORD w8) override;
    void SetIDState(DWORD id, BYTE state) override;
    void AnswerIDState(DWORD p1, DWORD p2, BYTE state) override;

    // NPCs.
    const char* GetNpcName(DWORD npc) override;
    void SetNpcLink1(WORD link) override;
    void SetNpcLink2(WORD link) override;
    void OpenNpcDialog(DWORD npc, int unused, DWORD flags) override;
    void AddNpcListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3) override;
    void ShowNpcList(BOOL show) override;

    // Payloads handed on.
    void HandleEvent401(DWORD p1, DWORD p2) override;
    void HandleEvent402(DWORD p1, DWORD p2) override;
    void HandleEvent406(DWORD p1, DWORD p2) override;
    void HandleEvent407(DWORD p1, DWORD p2) override;
    void HandleEvent409(DWORD p1) override;
    void HandleEvent416(DWORD p1, DWORD p2) override;
    void HandleMessage81(DWORD value, BOOL mine) override;
    void HandleMessage83(DWORD value, BOOL mine) override;
    void HandleMessage97(DWORD d1, DWORD d2, DWORD d3, DWORD d4, DWORD d5) override;
    void HandleMessage98(DWORD d1, WORD w, DWORD d2, DWORD d3) override;
    void HandleMessage108(WORD w, DWORD d) override;
    void HandleMessage109(WORD w) override;
    void HandleMessage115(DWORD d, BYTE b) override;
    void HandleMessage146(BYTE b) override;
    void HandleMessage158(BYTE b) override;
    void HandleMessage164(const char* text1, const char* text2) override;
    void HandleMessage165(WORD w, DWORD d, const char* text) override;
    void HandleMessage204(DWORD d1, DWORD d2) override;
    void HandleMessage206(DWORD d) override;
    void HandleMessage215(DWORD d) override;
    void HandleMessage242(DWORD d) override;
    void HandleMessage246(DWORD d1, DWORD d2) override;
    void HandleMessage256(DWORD d) override;
    void HandleMessage260(DWORD d1, DWORD d2, DWORD d3) override;
    void HandleMessage261(DWORD d) override;

    // IGuiProbe.
    std::string GetMode() override { return m_mode; }
    std::vector<std::string> GetVisibleDialogs() override;
    std::vector<GuiControlState> GetControls() override;
    bool GetControl(const char* name, GuiControlState* out) override;
    bool GetControlRect(const char* name, RECT* out) override;
    std::string GetFocus() override;
    std::vector<GuiBoxState> GetBoxes() override;
    size_t GetQueuedEvents() override { return m_events.size(); }
    std::vector<GuiChatLine> GetChatLines() override;
    GuiCharacterSlot GetCharacterSlot(int slot) override;
    std::vector<std::string> GetList(const char* list) override;
    std::string GetValue(const char* name) override;

    // For the script runner: the centre of a box's button ("OK", "YES", "NO"); false when not shown.
    bool GetBoxButtonCentre(const std::string& id, const std::string& answer, POINT* out);
    HWND Window() const { return m_hWnd; }

private:
    // Screens and controls.
    Screen* LoadScreen(const std::string& mode);
    void PlaceScreen(Screen* screen);
    Control* FindControl(const char* name);
    Dialog* FindDialog(const char* name);
    Control* FindInCurrent(const std::string& name);
    bool IsShown(const Control* c) const;
    void SetText(Control* c, std::string text);
    void SetDialogVisible(Dialog* d, bool visible, bool raise);
    void TraceShown(const Dialog& d);
    std::string ShownText(const Control* c) const;
    GuiControlState StateOf(const Control& c) const;

    // Input.
    Control* ControlAt(int x, int y, Dialog** dialogOut);
    std::vector<Dialog*> DialogsBottomUp();
    bool OverGui(int x, int y);
    bool HasModalBox() const;
    Box* TopModalBox();
    LRESULT OnMouseDown(int x, int y);
    LRESULT OnMouseUp(int x, int y);
    LRESULT OnKey(UINT message, LPARAM lParam, bool down);
    LRESULT OnChar(unsigned char c);
    void OnClick(Control* c, int x, int y);
    void OnBuiltInClick(const std::string& name);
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

    // Events and trace.
    void Raise(const std::string& name, int code, DWORD p1 = 0, DWORD p2 = 0);
    void Trace(const std::string& lineCp949);

    // State mirrored into controls.
    void RefreshSlotControls();
    void RefreshCreationControls();
    void RefreshListControl(const char* name, const std::vector<std::string>& lines);
    void SetValue(const std::string& name, std::string value);
    std::string Part(int kind, int part, int look) const;

    // Drawing.
    void DrawDialog(Dialog& d);
    void DrawControl(Control& c);
    void DrawBox(const Box& box, bool active);
    void DrawTextIn(const std::string& text, const RECT& r, Align align, DWORD colour);

    int m_nWidth = 0, m_nHeight = 0;
    HWND m_hWnd = nullptr;
    Input* m_pInput = nullptr;
    Platform::Renderer* m_pRenderer = nullptr;
    Platform::FontId m_font = 0;

    std::map<std::string, std::unique_ptr<Screen>> m_screens;
    int m_nNextOrder = 0;
    std::string m_mode;
    Screen* m_pScreen = nullptr;

    Control* m_pFocus = nullptr;
    Control* m_pPressed = nullptr;
    Control* m_pHover = nullptr;
    DWORD m_dwRepeatMs = 0;
    int m_nMouseX = -1, m_nMouseY = -1;
    int m_nPendingLead = -1;

    std::vector<Box> m_boxes;
    std::deque<Event> m_events;

    GuiTrace m_trace;
    std::unique_ptr<GuiScript> m_pScript;

    // GUI state lists and values.
    GuiCharacterSlot m_slots[3];
    int m_nHighlighted = -1;
    CreationForm m_form;
    std::vector<GuiChatLine> m_chat;
    std::string m_chatText;
    bool m_bHasChatText = false;
    std::string m_whisperTarget, m_whisperSender;
    std::map<std::string, std::vector<std::string>> m_lists;
    std::map<std::string, std::string> m_values;
    struct Item { DWORD uid, type; BYTE b[4]; bool worn; };
    std::vector<Item> m_inventory;
    WORD m_equipped[10] = {};
    std::map<DWORD, std::pair<std::string, std::string>> m_characters;  // id -> name, "byte value"
    std::vector<std::string> m_friends;
    std::map<DWORD, std::string> m_party;                               // id -> "name v1 v2 v3 v4"
    std::map<std::string, DWORD> m_timers;
    std::string m_nameTag;
    DWORD m_nameTagColour = 0;
    std::string m_cursor = "CURSOR_NORMAL";
    IComponent* m_pCamera = nullptr;
};

}  // namespace gui
