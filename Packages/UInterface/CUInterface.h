// The GUI component: the toolkit's screens and controls, and the game screen's state in one class per
// part, to which the UInterface operations delegate. Each part puts what it holds into the controls that
// the layouts have for it. The trace (VD_GUI_TRACE) also has the chat lines (GameChat.h).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CharacterList.h"
#include "Common/ComponentRef.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/UInterface.h"
#include "CreationForm.h"
#include "GameAnswers.h"
#include "GameCharacters.h"
#include "GameChat.h"
#include "GameFriends.h"
#include "GameGuild.h"
#include "GameIdStates.h"
#include "GameInventory.h"
#include "GameNpcs.h"
#include "GameParty.h"
#include "GamePlayer.h"
#include "GameShops.h"
#include "GameStorage.h"
#include "GameTrade.h"
#include "GameWorld.h"
#include "GuiToolkit.h"
#include "ItemNames.h"

namespace gui {

// Calls reach this class from two sides: the program through UInterface, and the toolkit through
// ToolkitHost. That second base is private, so code outside cannot treat the object as a host and
// raise button or drop callbacks; the class itself passes its host pointer to the toolkit. The
// probe base is public and serves queries about what the GUI holds and shows.
class CUInterface : public UInterface, public IGuiProbe, private ToolkitHost {
public:
    CUInterface();

    // UInterface: life cycle and frame.
    int Create(int width, int height, int flags) override;
    // Returns 1 when the toolkit accepted the window, else 0. May be called again, with the same
    // or another input.
    int SetDevice(HWND window, Input* input) override;
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The event's name is written into the caller's buffer and its values through the three
    // pointers, all of which are passed straight to the toolkit.
    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) override;
    int Update(DWORD elapsedMs) override;
    void Render() override;
    void SetMode(const char* mode) override;
    void Reset() override;
    void MessageBox(const char* text, const char* id, int kind) override;
    // Returns this same object seen through its probe base, not a copy: it answers for the live
    // GUI and is valid no longer than the component.
    IGuiProbe* GetProbe() override { return this; }

    // Controls and dialogs.
    const char* GetControlText(const char* control) override;
    // The flags here, as in the other calls of this class that have them, exist for the
    // interface's signature; the implementation ignores them, with OpenNpcDialog the exception.
    void SetControlText(const char* control, const char* text, int flags) override;
    void SetControlNumber(const char* control, DWORD number, int flags) override;
    void SetControlImage(const char* control, const char* path) override;
    void SetProgress(const char* control, int maximum, int value, int flag, DWORD colour) override;
    // Both opening and closing go through this call, and the parts are told of both. A part that
    // opened a dialog through the toolkit directly would bypass that notice.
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
    // All results are written through the pointers, so the caller owns the storage. The 6 and 64
    // must match what the character list fills in, and of the two the compiler checks just the 64.
    void GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) override;
    void GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                          BYTE* job) override;
    int GetSelectedSlot() override;

    // Chat.
    void AddChatLine(std::string_view name, std::string_view text, DWORD colour, int unused, int tab) override;
    const char* GetChatText() override;
    const char* GetWhisperTarget() override;
    // Target and sender are separate settings of the chat; setting one is not passed on as the
    // other.
    void SetWhisperTarget(const char* name) override;
    void SetWhisperSender(const char* name) override;

    // Characters, friends, party, guild.
    void AddCharacter(DWORD id, const char* name, BYTE b, DWORD value) override;
    void RemoveCharacter(DWORD id, const char* name) override;
    void AddFriend(const char* name) override;
    void RemoveFriend(const char* name) override;
    BOOL IsFriend(const char* name) override;
    void AddPartyMember(DWORD id, const char* name, DWORD v1, DWORD v2, DWORD v3, DWORD v4) override;
    // Party members are handled by id, whereas friends are added, removed and looked up by name.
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
    // The type is 16 bits wide here but 32 in AddInventoryItem. A larger value is cut without an
    // error: 70000 would arrive as 4464.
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
    // Same parameters as AddStorageItem but a different store, so a wrong choice between the two
    // compiles and puts the item in the other one.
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
    // Feeds two parts at once, unlike the other setters of this group.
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
    // Here flags does reach the NPC part; the integer before it is the one that is ignored.
    void OpenNpcDialog(DWORD npc, int unused, DWORD flags) override;
    void AddNpcListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3) override;
    void ShowNpcList(BOOL show) override;

    // Payloads handed on.
    void HandleEvent401(DWORD p1, DWORD p2) override;
    // The handlers below take the payload already split into values and pick the part. What a
    // value means is left to that part, so the parameters carry no more than their type.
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
    std::string GetMode() override { return m_toolkit.Mode(); }
    // These getters ask the toolkit at the moment of the call, so two calls in a row may differ if
    // an update ran between them.
    std::vector<std::string> GetVisibleDialogs() override { return m_toolkit.GetVisibleDialogs(); }
    std::vector<GuiControlState> GetControls() override { return m_toolkit.GetControls(); }
    // The return value tells whether the control was found; look at it before using out.
    bool GetControl(const char* name, GuiControlState* out) override { return m_toolkit.GetControl(name, out); }
    bool GetControlRect(const char* name, RECT* out) override { return m_toolkit.GetControlRect(name, out); }
    std::string GetFocus() override { return m_toolkit.GetFocus(); }
    std::vector<GuiBoxState> GetBoxes() override { return m_toolkit.GetBoxes(); }
    size_t GetQueuedEvents() override { return m_toolkit.GetQueuedEvents(); }
    // Comes from the present game part and returns a copy, so a caller can keep the lines across a
    // Reset, which replaces the chat itself.
    std::vector<GuiChatLine> GetChatLines() override { return m_game->chat.Lines(); }
    // The character list is a member outside GameParts, so this query does not depend on m_game
    // being replaced.
    GuiCharacterSlot GetCharacterSlot(int slot) override { return m_characterList.Slot(slot); }
    // Takes names of the toolkit's lists, the "shown " form and the names that the states know;
    // the first to recognise the name answers.
    std::vector<std::string> GetList(const char* list) override;
    std::string GetValue(const char* name) override;

    // For the script runner and tests: the centre of a box's button ("OK", "YES", "NO"); false when not shown.
    bool GetBoxButtonCentre(const std::string& id, const std::string& answer, POINT* out) {
        return m_toolkit.GetBoxButtonCentre(id, answer, out);
    }
    // The centre of a shown grid's cell; false when it is not shown or has no such cell.
    bool GetCellCentre(const char* grid, int cell, POINT* out) { return m_toolkit.GetCellCentre(grid, cell, out); }
    HWND Window() const { return m_toolkit.Window(); }
    // The input method's text being composed (CP949, "" when none), shown at the focused edit box's
    // caret; the caret's rectangle is where the input method puts its window (probe value "caret").
    void SetComposition(const char* textCp949) { m_toolkit.SetComposition(S(textCp949)); }
    bool GetCaretRect(RECT* out) const { return m_toolkit.CaretRect(out); }

private:
    // ToolkitHost.
    void OnScreenLoaded() override;
    // The toolkit calls these overrides through its ToolkitHost pointer, which works although they
    // are private here: access is checked against the base's declaration.
    void OnButtonClicked(const std::string& button) override;
    void OnLineEntered(const std::string& edit, const std::string& line) override;
    void OnModeSet() override;
    void OnCellAction(const std::string& grid, int cell, CellAction action) override;
    void OnCellDropped(const std::string& grid, int cell, const std::string& target, int targetCell) override;
    void OnUpdateLists() override;

    // Builds the list afresh on each call and never stores it, so it cannot hold pointers to parts
    // that an earlier Reset destroyed.
    std::vector<const GameState*> States() const;
    // The same states in the same order, for callers that change them. It is derived from the
    // const one, so the list is written out in one place.
    std::vector<GameState*> States();

    // Holds the input given to SetDevice until another one replaces it or the component is
    // destroyed.
    ComponentRef<Input> m_pInput;
    // One object shared by reference among the party, inventory, storage, trade, shops, player and
    // NPC parts. It has to stand above m_game, and since Reset leaves it alone, what it holds
    // lasts from one character to the next.
    ItemNames m_names;
    // Members are constructed from top to bottom and destroyed from bottom to top. The list, the
    // form and the game parts are all given this toolkit, so it must stay above them: it is there
    // before they are and is destroyed after them.
    Toolkit m_toolkit;
    CharacterList m_characterList{m_toolkit};
    CreationForm m_creationForm{m_toolkit};
    // The game screen's parts, made anew by Reset.
    struct GameParts {
        // The members are built in the order they are declared below, whatever the order written
        // here; keep the two alike. A part that needs another must be declared after it.
        GameParts(Toolkit& t, ItemNames& names)
            : chat(t), characters(t), friends(t), party(t, names), guild(t), inventory(t, names), storage(t, names),
              trade(t, names, inventory), shops(t, names), player(t, names), world(t), npcs(t, names), idStates(t),
              answers(t) {}
        GameChat chat;
        GameCharacters characters;
        GameFriends friends;
        GameParty party;
        GameGuild guild;
        // Must stay above trade, which is given a reference to it and so finds it fully built.
        GameInventory inventory;
        GameStorage storage;
        // Refers to the inventory of the same GameParts. Both are made and destroyed together, so
        // the reference never points into an earlier set; replacing the inventory alone would
        // break that.
        GameTrade trade;
        GameShops shops;
        GamePlayer player;
        GameWorld world;
        GameNpcs npcs;
        GameIdStates idStates;
        GameAnswers answers;
    };
    // Held by pointer so that Reset can swap the whole set in one assignment. Set in the
    // constructor and used everywhere without a null check, so it must never be left empty.
    // Standing last, it is destroyed first, while the toolkit and names its parts were given still
    // exist.
    std::unique_ptr<GameParts> m_game;
};

}  // namespace gui
