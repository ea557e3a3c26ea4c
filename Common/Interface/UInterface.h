// The GUI component "UInterface": screens per mode, controls addressed by name, message boxes, and the
// player's actions delivered as events through PollEvent. Texts are CP949 byte strings.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "Common/Component.h"
#include "Platform/WinTypes.h"

class Input;

// Event codes raised through PollEvent.
constexpr int GUIEVENT_BUTTON_CLICK = 201;
constexpr int GUIEVENT_EDIT_ENTER = 204;
constexpr int GUIEVENT_KEY_DOWN = 207;
constexpr int GUIEVENT_KEY_UP = 208;
constexpr int GUIEVENT_DIALOG_VISIBLE = 210;
constexpr int GUIEVENT_CHAT_ENTER = 211;
constexpr int GUIEVENT_REQUEST_57 = 300;
constexpr int GUIEVENT_REQUEST_56 = 301;
constexpr int GUIEVENT_REQUEST_51 = 302;
constexpr int GUIEVENT_REQUEST_45 = 303;
constexpr int GUIEVENT_REQUEST_46 = 304;
constexpr int GUIEVENT_REQUEST_50 = 305;
constexpr int GUIEVENT_REQUEST_51_SHORT = 306;
constexpr int GUIEVENT_ADD_GROUND_OBJECT = 307;
constexpr int GUIEVENT_REQUEST_63 = 308;
constexpr int GUIEVENT_REQUEST_73 = 309;
constexpr int GUIEVENT_REQUEST_111 = 310;
constexpr int GUIEVENT_REQUEST_114 = 311;
constexpr int GUIEVENT_PICK_UP_NEAREST_ITEM = 312;
constexpr int GUIEVENT_REQUEST_145 = 313;
constexpr int GUIEVENT_REQUEST_236 = 314;
constexpr int GUIEVENT_REQUEST_237 = 315;
constexpr int GUIEVENT_REQUEST_238 = 316;
constexpr int GUIEVENT_REQUEST_239 = 317;
constexpr int GUIEVENT_REQUEST_243 = 318;
constexpr int GUIEVENT_OPEN_CASH_SHOP = 319;
constexpr int GUIEVENT_REQUEST_52 = 400;
constexpr int GUIEVENT_FORWARD_401 = 401;
constexpr int GUIEVENT_FORWARD_402 = 402;
constexpr int GUIEVENT_REQUEST_258 = 403;
constexpr int GUIEVENT_REQUEST_255 = 404;
constexpr int GUIEVENT_REQUEST_259 = 405;
constexpr int GUIEVENT_FORWARD_406 = 406;
constexpr int GUIEVENT_FORWARD_407 = 407;
constexpr int GUIEVENT_REQUEST_263 = 408;
constexpr int GUIEVENT_FORWARD_409 = 409;
constexpr int GUIEVENT_FORWARD_416 = 416;
constexpr int GUIEVENT_REQUEST_69 = 500;
constexpr int GUIEVENT_REQUEST_68 = 501;
constexpr int GUIEVENT_OPEN_NPC_LIST = 502;
constexpr int GUIEVENT_QUERY_ID_STATE = 503;
constexpr int GUIEVENT_REQUEST_ID_STATE = 504;
constexpr int GUIEVENT_OPEN_STORAGE = 505;
constexpr int GUIEVENT_REQUEST_124 = 506;
constexpr int GUIEVENT_REQUEST_125 = 507;
constexpr int GUIEVENT_REQUEST_224 = 508;
constexpr int GUIEVENT_REQUEST_225 = 509;
constexpr int GUIEVENT_REQUEST_176 = 510;
constexpr int GUIEVENT_REQUEST_78 = 550;
constexpr int GUIEVENT_TRADE_ADD_ITEM = 551;
constexpr int GUIEVENT_REQUEST_82 = 552;
constexpr int GUIEVENT_TRADE_SUBMIT = 553;
constexpr int GUIEVENT_TRADE_CANCEL = 555;
constexpr int GUIEVENT_TRADE_REQUEST = 556;
constexpr int GUIEVENT_PARTY_CREATE = 600;
constexpr int GUIEVENT_PARTY_DESTROY = 601;
constexpr int GUIEVENT_PARTY_JOIN = 602;
constexpr int GUIEVENT_PARTY_BANISH = 603;
constexpr int GUIEVENT_PARTY_LEAVE = 605;
constexpr int GUIEVENT_PARTY_INVITE = 608;
constexpr int GUIEVENT_TARGET_CHARACTER = 611;
constexpr int GUIEVENT_CREATE_CHARACTER = 612;
constexpr int GUIEVENT_MUSIC_SWITCH = 700;
constexpr int GUIEVENT_SOUND_SWITCH = 701;
constexpr int GUIEVENT_SOUND2_SWITCH = 702;
constexpr int GUIEVENT_GET_SOUND_SETTINGS = 703;
constexpr int GUIEVENT_SET_VOLUME = 704;
constexpr int GUIEVENT_DEATH_OPTION = 705;
constexpr int GUIEVENT_TIMER = 706;
constexpr int GUIEVENT_CAMERA = 750;
constexpr int GUIEVENT_FRIEND_ADD = 800;
constexpr int GUIEVENT_FRIEND_REMOVE = 802;
constexpr int GUIEVENT_NOOP_803 = 803;
constexpr int GUIEVENT_NOOP_810 = 810;
constexpr int GUIEVENT_NOOP_811 = 811;
constexpr int GUIEVENT_NOOP_812 = 812;
constexpr int GUIEVENT_SHOW_POSITION = 821;
constexpr int GUIEVENT_CAST_SKILL = 900;
constexpr int GUIEVENT_CLOSE_ENCHANT = 901;
constexpr int GUIEVENT_REQUEST_165 = 950;
constexpr int GUIEVENT_REQUEST_167 = 951;
constexpr int GUIEVENT_REQUEST_168 = 952;
constexpr int GUIEVENT_GUILD_MEMBER_LIST = 956;
constexpr int GUIEVENT_REQUEST_197 = 958;
constexpr int GUIEVENT_REQUEST_198 = 959;
constexpr int GUIEVENT_REQUEST_166 = 962;
constexpr int GUIEVENT_GUILD_CREATE = 963;
constexpr int GUIEVENT_REQUEST_156 = 964;
constexpr int GUIEVENT_REQUEST_226 = 965;
constexpr int GUIEVENT_REQUEST_183 = 970;
constexpr int GUIEVENT_PET_RENAME = 971;
constexpr int GUIEVENT_MYSHOP_OPEN = 980;
constexpr int GUIEVENT_MYSHOP_TITLE = 981;
constexpr int GUIEVENT_REQUEST_203 = 982;
constexpr int GUIEVENT_REQUEST_205 = 983;
constexpr int GUIEVENT_MYSHOP_START = 984;
constexpr int GUIEVENT_MYSHOP_STOP = 985;
constexpr int GUIEVENT_VIEW_PLAYER_SHOP = 986;
constexpr int GUIEVENT_REQUEST_213 = 987;
constexpr int GUIEVENT_WAR_GUILD_INFO = 988;
constexpr int GUIEVENT_CASTLE_LIST = 989;
constexpr int GUIEVENT_TAX_INFO = 990;
constexpr int GUIEVENT_REQUEST_234 = 991;

// Room for an event name, NUL included.
constexpr size_t GUI_EVENT_NAME_SIZE = 64;

// What the GUI shows and holds, for tests: reached through UInterface::GetProbe.
enum GuiControlKind {
    GUICTRL_DIALOG = 0,
    GUICTRL_BUTTON,
    GUICTRL_TEXT,
    GUICTRL_EDIT,
    GUICTRL_PROGRESS,
    GUICTRL_CHECK,
    GUICTRL_PICTURE,
    GUICTRL_STRINGLIST,
};

struct GuiControlState {
    std::string name;
    std::string dialog;     // the dialog that holds it (its own name for a dialog)
    int kind = GUICTRL_DIALOG;
    std::string text;       // caption or text as shown (a password box shows stars here)
    std::string value;      // the real text of an edit box; the selected line of a list
    bool visible = false;   // shown on screen now (its dialog is visible in the current mode)
    bool enabled = true;
    bool checked = false;   // check boxes
    int maximum = 0;        // progress bars: maximum; edit boxes: maximum length in bytes (0 none)
    int current = 0;        // progress bars: value
    RECT rect{};            // screen pixels
    std::vector<std::string> lines;  // string lists
};

struct GuiBoxState {
    std::string id;    // "" when the box has none
    int kind = 0;      // 0 text only, 1 OK, 2 Yes/No
    std::string text;
    RECT rect{};
};

struct GuiChatLine {
    std::string name, text;
    DWORD colour = 0;
    int tab = 0;
};

struct GuiCharacterSlot {
    bool used = false;
    std::string name;
    DWORD total = 0, b = 0, a = 0, c = 0, d = 0;
    BYTE v1 = 0, v2 = 0;
    WORD look[6] = {};  // look 1, 2, 4, 5, 7, 6 of the list message, in that order
};

class IGuiProbe {
public:
    virtual ~IGuiProbe() = default;
    virtual std::string GetMode() = 0;
    virtual std::vector<std::string> GetVisibleDialogs() = 0;
    // Every control of the current mode's screens (dialogs included), visible or not.
    virtual std::vector<GuiControlState> GetControls() = 0;
    // One control of the current mode by name; false when the mode has none of that name.
    virtual bool GetControl(const char* name, GuiControlState* out) = 0;
    virtual bool GetControlRect(const char* name, RECT* out) = 0;
    virtual std::string GetFocus() = 0;            // the focused edit box, "" none
    virtual std::vector<GuiBoxState> GetBoxes() = 0;  // bottom to top
    virtual size_t GetQueuedEvents() = 0;
    virtual std::vector<GuiChatLine> GetChatLines() = 0;
    virtual GuiCharacterSlot GetCharacterSlot(int slot) = 0;
    // The other state lists, one text line per entry, fields joined by ' ' (names as the list holds them):
    // "friends" name; "characters" id name byte value; "party" id name v1 v2 v3 v4; "guild" name byte value;
    // "inventory" uid type b1 b2 b3 b4 worn; "storage" item value byte; "serverstorage"; "trade" item w b1 b2 mine;
    // "skills" id; "markers" x y; "npclist" d b1 b2 b3; "partyboard" title v1..v5; "playershop" d1 d2 d3 b;
    // "cashentries" v; "cashitems" v1 v2 v3; "castles" index value; "idstates" id state; "nameflags" name;
    // "timers" name remaining-ms; "itementries" uid type b1 b2 b3 b4; "quickslots" skill (0 empty);
    // "shown <control>" what a list's lines or a grid's cells show (an item's name for its number).
    virtual std::vector<std::string> GetList(const char* list) = 0;
    // Single values as text ("" when unset or unknown), fields joined by ' ': "hp" max cur; "mp" max cur;
    // "target" id max hp name; "job"; "mapid"; "minimap"; "player" name; "position" x y; "alive" 0/1;
    // "weight" cur max; "cursor"; "whispertarget"; "whispersender"; "direction" dx dy; "typevalue0".."typevalue2";
    // "classexp0".."classexp3" max exp flag; "info1"; "info2"; "weapon"; "nametag" text colour; "sound" on vol
    // on vol; "pet" the 13 values; "npcdialog" id flags; "npclink1"; "npclink2"; "myshop", "playershopshown",
    // "storageshown", "npclistshown", "tradeshown" 0/1; "selectedslot"; "highlightedslot"; "creation" kind hair
    // face coat pants; "tab" check prefix index; "camera" 0/1; "chattext"; "warguild0".."warguild5";
    // "idanswer" p1 p2 state; "event401" ... "event416" and "msg81" ... "msg261": the last payload handed on;
    // "chatchannel" the chat line's channel; "composition" what the input method is composing; "caret" left
    // top right bottom of the focused edit box's caret.
    virtual std::string GetValue(const char* name) = 0;
};

// The kinds of MessageBox: the text alone, with OK, with Yes and No.
constexpr int MSGBOX_NONE = 0;
constexpr int MSGBOX_OK = 1;
constexpr int MSGBOX_YESNO = 2;

class UInterface : public IComponent {
public:
    // Life cycle and frame.
    virtual int Create(int width, int height, int flags) = 0;
    virtual int SetDevice(HWND window, Input* input) = 0;
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // name receives at most 63 bytes and a NUL.
    virtual BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) = 0;
    virtual int Update(DWORD elapsedMs) = 0;
    virtual void Render() = 0;
    virtual void SetMode(const char* mode) = 0;
    virtual void Reset() = 0;
    virtual void MessageBox(const char* text, const char* id, int kind) = 0;
    virtual IGuiProbe* GetProbe() = 0;

    // Controls and dialogs.
    // The text of an edit box or text control, or a list's selected line. Never null: an unknown control,
    // an empty list and a list without a selected line all give "".
    virtual const char* GetControlText(const char* control) = 0;
    virtual void SetControlText(const char* control, const char* text, int flags) = 0;
    virtual void SetControlNumber(const char* control, DWORD number, int flags) = 0;
    virtual void SetControlImage(const char* control, const char* path) = 0;
    virtual void SetProgress(const char* control, int maximum, int value, int flag, DWORD colour) = 0;
    virtual void ShowDialog(const char* dialog, BOOL show, int flags) = 0;
    virtual BOOL IsDialogOpen(const char* dialog) = 0;
    virtual void SelectTab(const char* checkBox, const char* controlPrefix, int index) = 0;
    virtual void SetCursor(const char* cursor) = 0;
    virtual void StartTimer(const char* timer, DWORD ms) = 0;
    virtual BOOL HasKeyboardFocus() = 0;
    virtual BOOL IsLeadByte(const char* p) = 0;
    virtual void ShowNameTag(const char* text, DWORD colour) = 0;
    virtual void SetCamera(IComponent* camera) = 0;

    // Character list and creation.
    virtual void ClearCharacterList() = 0;
    virtual void SetCharacterSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1,
                                  WORD look1, WORD look2, WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2,
                                  BYTE slot) = 0;
    virtual void RemoveCharacterSlot(int slot) = 0;
    // names: six body-part model files of up to 63 bytes and a NUL.
    virtual void GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) = 0;
    // name is a buffer of 256 bytes: an output during creation (the form's name), an input otherwise
    // (the listed character whose kind, looks and job are filled).
    virtual void GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                                  BYTE* job) = 0;
    virtual int GetSelectedSlot() = 0;

    // Chat and whispers.
    virtual void AddChatLine(std::string_view name, std::string_view text, DWORD colour, int unused, int tab) = 0;
    virtual const char* GetChatText() = 0;
    virtual const char* GetWhisperTarget() = 0;
    virtual void SetWhisperTarget(const char* name) = 0;
    virtual void SetWhisperSender(const char* name) = 0;

    // Characters in view, friends, party, guild.
    virtual void AddCharacter(DWORD id, const char* name, BYTE b, DWORD value) = 0;
    virtual void RemoveCharacter(DWORD id, const char* name) = 0;
    virtual void AddFriend(const char* name) = 0;
    virtual void RemoveFriend(const char* name) = 0;
    virtual BOOL IsFriend(const char* name) = 0;
    virtual void AddPartyMember(DWORD id, const char* name, DWORD v1, DWORD v2, DWORD v3, DWORD v4) = 0;
    virtual void RemovePartyMember(DWORD id) = 0;
    virtual void ClearParty() = 0;
    virtual BOOL IsPartyMember(DWORD id) = 0;
    virtual void AddPartyBoardEntry(const char* title, DWORD v1, DWORD v2, DWORD v3, DWORD v4, DWORD v5) = 0;
    virtual void AddGuildMember(const char* name, BYTE b, DWORD value) = 0;
    virtual void ClearGuildMembers() = 0;
    virtual void SetWarGuildInfo(int row, const char* text1, BYTE b1, DWORD d1, const char* text2, BYTE b2,
                                 DWORD d2) = 0;
    virtual void SetCastleListItem(int index, DWORD value) = 0;
    virtual void SetNameFlag(const char* name, BOOL on) = 0;

    // Inventory, equipment, storage, trade, shops.
    virtual void AddInventoryItem(DWORD uid, DWORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int isNew) = 0;
    virtual void RemoveInventoryItem(DWORD uid) = 0;
    virtual void AddItemEntry(DWORD uid, WORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int flags) = 0;
    virtual void RemoveItemEntry(DWORD uid) = 0;
    virtual int EquipItem(DWORD uid, WORD type) = 0;
    virtual int UnequipItem(DWORD uid, int flags) = 0;
    virtual WORD GetEquippedItem(int position) = 0;
    virtual BOOL HasEmptyInventorySlot() = 0;
    virtual BOOL HasRoomForItem(WORD type) = 0;
    virtual void SetWeaponItem(int item) = 0;
    virtual void SetWeight(int current, int maximum) = 0;
    virtual void AddStorageItem(DWORD item, WORD value, BYTE b) = 0;
    virtual void RemoveStorageItem(DWORD item) = 0;
    virtual void ClearStorage() = 0;
    virtual void ShowStorage(BOOL show) = 0;
    virtual void AddServerStorageItem(DWORD item, WORD value, BYTE b) = 0;
    virtual void RemoveServerStorageItem(DWORD item) = 0;
    virtual void ClearServerStorage() = 0;
    virtual void AddTradeItem(DWORD item, WORD value, BYTE b1, BYTE b2, BOOL mine) = 0;
    virtual void ShowTradeWindow(BOOL show) = 0;
    virtual void ShowMyShop(BOOL show) = 0;
    virtual void ShowPlayerShop(BOOL show) = 0;
    virtual void AddPlayerShopItem(DWORD d1, DWORD d2, DWORD d3, BYTE b) = 0;
    virtual void ClearCashShop() = 0;
    virtual void AddCashShopEntry(DWORD value) = 0;
    virtual void AddCashShopItem(DWORD v1, DWORD v2, DWORD v3) = 0;

    // Own character and world.
    virtual void SetPlayerName(const char* name) = 0;
    virtual void SetPlayerPosition(int x, int y) = 0;
    virtual void SetPlayerAlive(BOOL alive) = 0;
    virtual void SetHP(int maximum, int current) = 0;
    virtual void SetMP(int maximum, int current) = 0;
    virtual void SetClassExp(int cls, DWORD maximum, DWORD experience, int flag) = 0;
    virtual void SetTypeValue(int index, WORD value) = 0;
    virtual void SetJob(BYTE job) = 0;
    virtual void SetInfo1(DWORD value) = 0;
    virtual void SetInfo2(DWORD value) = 0;
    virtual void SetTargetInfo(DWORD id, int maximumHp, int hp, const char* name) = 0;
    virtual void SetDirection(float dx, float dy) = 0;
    virtual void SetMapID(WORD map) = 0;
    virtual void SetMiniMap(int map) = 0;
    virtual void AddMapMarker(int x, int y) = 0;
    virtual void AddSkill(WORD skill) = 0;
    virtual BOOL Refresh() = 0;
    virtual void SetSoundSettings(int musicOn, int musicVolume, int effectsOn, int effectsVolume) = 0;
    virtual void SetPetInfo(const char* name, BYTE b, DWORD d1, DWORD exp, DWORD expMaximum, WORD w1, WORD w2,
                            WORD w3, WORD w4, WORD w5, WORD w6, WORD w7, WORD w8) = 0;
    virtual void SetIDState(DWORD id, BYTE state) = 0;
    virtual void AnswerIDState(DWORD p1, DWORD p2, BYTE state) = 0;

    // NPCs.
    virtual const char* GetNpcName(DWORD npc) = 0;
    virtual void SetNpcLink1(WORD link) = 0;
    virtual void SetNpcLink2(WORD link) = 0;
    virtual void OpenNpcDialog(DWORD npc, int unused, DWORD flags) = 0;
    virtual void AddNpcListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3) = 0;
    virtual void ShowNpcList(BOOL show) = 0;

    // Payloads handed on unchanged; their meaning is the GUI's.
    virtual void HandleEvent401(DWORD p1, DWORD p2) = 0;
    virtual void HandleEvent402(DWORD p1, DWORD p2) = 0;
    virtual void HandleEvent406(DWORD p1, DWORD p2) = 0;
    virtual void HandleEvent407(DWORD p1, DWORD p2) = 0;
    virtual void HandleEvent409(DWORD p1) = 0;
    virtual void HandleEvent416(DWORD p1, DWORD p2) = 0;
    virtual void HandleMessage81(DWORD value, BOOL mine) = 0;
    virtual void HandleMessage83(DWORD value, BOOL mine) = 0;
    virtual void HandleMessage97(DWORD d1, DWORD d2, DWORD d3, DWORD d4, DWORD d5) = 0;
    virtual void HandleMessage98(DWORD d1, WORD w, DWORD d2, DWORD d3) = 0;
    virtual void HandleMessage108(WORD w, DWORD d) = 0;
    virtual void HandleMessage109(WORD w) = 0;
    virtual void HandleMessage115(DWORD d, BYTE b) = 0;
    virtual void HandleMessage146(BYTE b) = 0;
    virtual void HandleMessage158(BYTE b) = 0;
    virtual void HandleMessage164(const char* text1, const char* text2) = 0;
    virtual void HandleMessage165(WORD w, DWORD d, const char* text) = 0;
    virtual void HandleMessage204(DWORD d1, DWORD d2) = 0;
    virtual void HandleMessage206(DWORD d) = 0;
    virtual void HandleMessage215(DWORD d) = 0;
    virtual void HandleMessage242(DWORD d) = 0;
    virtual void HandleMessage246(DWORD d1, DWORD d2) = 0;
    virtual void HandleMessage256(DWORD d) = 0;
    virtual void HandleMessage260(DWORD d1, DWORD d2, DWORD d3) = 0;
    virtual void HandleMessage261(DWORD d) = 0;
};
