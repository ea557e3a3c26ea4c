// The GUI component: each UInterface operation is the toolkit's or one part of the game screen's state.
#include "CUInterface.h"

#include "Common/ComponentRef.h"
#include "GuiText.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace gui {
namespace {

// Named apart from the list because Reset needs this one mode as well.
constexpr char kGameMode[] = "[GAME_MODE]";
// Create hands this list to the toolkit. SetMode passes its argument on without comparing it with
// these names.
const std::vector<std::string> kModes = {"[LOGIN_MODE]", "[CHARSELECT_MODE]", "[CHARCREATE_MODE]", kGameMode,
                                         "[NONE_MODE]"};

}  // namespace

// The game parts are built from the toolkit and the item names, which the class declares earlier,
// so both exist by then. The toolkit learns its host in the body, when m_game is already set; the
// callbacks use m_game without a null check.
CUInterface::CUInterface() : m_game(std::make_unique<GameParts>(m_toolkit, m_names)) {
    _ComponentReference(this);
    m_toolkit.SetHost(this);
}

// ---- Life cycle and frame ----

int CUInterface::Create(int width, int height, int /*flags*/) { return m_toolkit.Create(width, height, kModes); }

// The toolkit takes the window first. If it refuses, 0 is returned and the input held so far stays
// in place.
int CUInterface::SetDevice(HWND window, Input* input) {
    if (!m_toolkit.SetDevice(window)) return 0;
    // An input that is already held is skipped, so repeated calls with the same pointer take no
    // further reference. For a new one the reference is taken before the pointer is stored.
    if (input != m_pInput) {
        _ComponentReference(input);
        m_pInput.Reset(input);
    }
    return 1;
}

// The window argument is not used; the toolkit was given its window by SetDevice.
LRESULT CUInterface::HandleWindowMessage(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam) {
    return m_toolkit.HandleWindowMessage(message, wParam, lParam);
}

// The array bound in the parameter is not enforced by the language: name arrives as a plain
// pointer, so the caller must supply GUI_EVENT_NAME_SIZE characters itself.
BOOL CUInterface::PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) {
    return m_toolkit.PollEvent(name, code, p1, p2);
}

int CUInterface::Update(DWORD elapsedMs) { return m_toolkit.Update(elapsedMs); }
void CUInterface::Render() { m_toolkit.Render(); }
void CUInterface::SetMode(const char* mode) { m_toolkit.SetMode(mode); }

// Starts the game screen anew but keeps the character list, the creation form and the item names,
// which are members outside GameParts. The new parts are constructed while the old ones still
// exist, and the assignment then destroys the old. Pointers to parts taken earlier, such as those
// from States, are dead afterwards, so a part must not be in the middle of one of its own methods
// when this runs.
void CUInterface::Reset() {
    m_toolkit.Reset();
    m_characterList.Unhighlight();
    // A character entering the game never sees what the one before it held: the game screen and its
    // parts start anew.
    m_game = std::make_unique<GameParts>(m_toolkit, m_names);
    // Comes after the new parts are in place, so whatever the toolkit calls back during it reaches
    // them and not the old ones.
    m_toolkit.ResetScreen(kGameMode);
}

void CUInterface::MessageBox(const char* text, const char* id, int kind) { m_toolkit.MessageBox(text, id, kind); }

// The list and the form outlive a screen change, so they are refreshed when a screen has loaded.
// The game parts get no call here; they hear of changes through OnModeSet and OnUpdateLists.
void CUInterface::OnScreenLoaded() {
    m_characterList.Refresh();
    m_creationForm.Refresh();
}

// A click belongs to one taker: the first OnClick that returns true ends the search. The character
// list and the creation form are asked ahead of the game parts, and a button that nobody claims is
// dropped silently.
void CUInterface::OnButtonClicked(const std::string& button) {
    if (m_characterList.OnClick(button) || m_creationForm.OnClick(button)) return;
    for (GameState* state : States())
        if (state->OnClick(button)) return;
}

// Unlike a click, a mode change is told to the whole list of states; there is no return value by
// which one could keep it from the rest.
void CUInterface::OnModeSet() {
    for (GameState* state : States()) state->OnModeSet();
}

void CUInterface::OnUpdateLists() {
    for (GameState* state : States()) state->UpdateLists();
}

// The grid's name decides who takes the action: a state that does not know the grid has to return
// false, or the states after it in the list never see the action.
void CUInterface::OnCellAction(const std::string& grid, int cell, CellAction action) {
    for (GameState* state : States())
        if (state->OnCell(grid, cell, action)) return;
}

// The first grid and cell are where the drag began, target and targetCell where it ended. One
// state handles the whole drop, even when the two ends belong to different parts.
void CUInterface::OnCellDropped(const std::string& grid, int cell, const std::string& target, int targetCell) {
    for (GameState* state : States())
        if (state->OnDrop(grid, cell, target, targetCell)) return;
}

// Entered lines are not offered round as clicks are. They go straight to the chat, which gets the
// edit box's name along with the text.
void CUInterface::OnLineEntered(const std::string& edit, const std::string& line) { m_game->chat.OnLineEntered(edit, line); }

// ---- Controls and dialogs ----

const char* CUInterface::GetControlText(const char* control) { return m_toolkit.TextOf(control); }

void CUInterface::SetControlText(const char* control, const char* text, int /*flags*/) {
    m_toolkit.SetControlText(control, text);
}

// The number is written as unsigned decimal, so 4294967295 appears as such and not as -1. The
// temporary string lives until the call returns, which is as long as the pointer passed on is
// valid.
void CUInterface::SetControlNumber(const char* control, DWORD number, int /*flags*/) {
    m_toolkit.SetControlText(control, std::to_string(number).c_str());
}

void CUInterface::SetControlImage(const char* control, const char* path) { m_toolkit.SetControlImage(control, path); }

void CUInterface::SetProgress(const char* control, int maximum, int value, int /*flag*/, DWORD colour) {
    m_toolkit.SetProgress(control, maximum, value, colour);
}

// The states are told before the toolkit acts, so a part can prepare its controls before the
// dialog appears. They are told on each call, even when the dialog is already in the wanted state,
// and any nonzero show counts as true.
void CUInterface::ShowDialog(const char* dialog, BOOL show, int /*flags*/) {
    for (GameState* state : States()) state->OnShowDialog(S(dialog), show != 0);
    m_toolkit.ShowDialog(dialog, show != 0, true);
}

BOOL CUInterface::IsDialogOpen(const char* dialog) { return m_toolkit.IsDialogOpen(dialog); }

void CUInterface::SelectTab(const char* checkBox, const char* controlPrefix, int index) {
    m_toolkit.SelectTab(checkBox, controlPrefix, index);
}

void CUInterface::SetCursor(const char* cursor) { m_toolkit.SetCursor(cursor); }
void CUInterface::StartTimer(const char* timer, DWORD ms) { m_toolkit.StartTimer(timer, ms); }
BOOL CUInterface::HasKeyboardFocus() { return m_toolkit.HasKeyboardFocus(); }
// A plain char may be signed, so a byte such as 0xB0 could reach the test as -80; the cast makes
// it 176. A null pointer gives 0. Only the byte at p is read, so p must point to the start of a
// character for the answer to mean anything.
BOOL CUInterface::IsLeadByte(const char* p) { return p && IsLead(static_cast<unsigned char>(*p)) ? 1 : 0; }
void CUInterface::ShowNameTag(const char* text, DWORD colour) { m_toolkit.ShowNameTag(text, colour); }
// The camera is given to the present world part. Reset builds a new one without it, so it has to
// be set again after a Reset.
void CUInterface::SetCamera(IComponent* camera) { m_game->world.SetCamera(camera); }

// ---- Character list and creation ----

void CUInterface::ClearCharacterList() { m_characterList.Clear(); }

// Mind the order: b comes before a, and look7 before look6. Neighbouring arguments share a type,
// so the compiler would accept a swapped pair without a word. The call below keeps the order
// exactly as received.
void CUInterface::SetCharacterSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1,
                                   WORD look1, WORD look2, WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2,
                                   BYTE slot) {
    m_characterList.SetSlot(name, total, b, a, c, d, v1, look1, look2, look4, look5, look7, look6, v2, slot);
}

void CUInterface::RemoveCharacterSlot(int slot) { m_characterList.RemoveSlot(slot); }

// The list works this out with the creation form's help, which is why the form is passed along.
// The caller provides the results' storage, with names as six buffers of 64 characters.
void CUInterface::GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) {
    m_characterList.GetParts(slot, m_creationForm, used, kind, names);
}

// There is no slot argument here, unlike GetCharacterParts, and the form comes first in the call
// below.
void CUInterface::GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                                   BYTE* job) {
    m_characterList.GetInfo(m_creationForm, name, kind, look, v1, v2, v3, v4, job);
}

int CUInterface::GetSelectedSlot() { return m_characterList.SelectedSlot(); }

// ---- Chat ----

void CUInterface::AddChatLine(std::string_view name, std::string_view text, DWORD colour, int /*unused*/, int tab) {
    // Name and text are views that carry their own length and need not end in a null character, so
    // they must not be treated as C strings. The unused integer is dropped here.
    m_game->chat.AddLine(name, text, colour, tab);
}

// The answer comes from the chat part in use now; after a Reset the same call asks the new part.
const char* CUInterface::GetChatText() { return m_game->chat.EnteredText(); }
const char* CUInterface::GetWhisperTarget() { return m_game->chat.WhisperTarget(); }
void CUInterface::SetWhisperTarget(const char* name) { m_game->chat.SetWhisperTarget(name); }
void CUInterface::SetWhisperSender(const char* name) { m_game->chat.SetWhisperSender(name); }

// ---- Characters, friends, party, guild ----

void CUInterface::AddCharacter(DWORD id, const char* name, BYTE b, DWORD value) { m_game->characters.Add(id, name, b, value); }
// The id alone picks the character; the name is ignored, so a wrong or outdated name does no harm
// here.
void CUInterface::RemoveCharacter(DWORD id, const char* /*name*/) { m_game->characters.Remove(id); }
void CUInterface::AddFriend(const char* name) { m_game->friends.Add(name); }
void CUInterface::RemoveFriend(const char* name) { m_game->friends.Remove(name); }
BOOL CUInterface::IsFriend(const char* name) { return m_game->friends.Has(name); }

void CUInterface::AddPartyMember(DWORD id, const char* name, DWORD v1, DWORD v2, DWORD v3, DWORD v4) {
    m_game->party.AddMember(id, name, v1, v2, v3, v4);
}

void CUInterface::RemovePartyMember(DWORD id) { m_game->party.RemoveMember(id); }
void CUInterface::ClearParty() { m_game->party.Clear(); }
BOOL CUInterface::IsPartyMember(DWORD id) { return m_game->party.Has(id); }

void CUInterface::AddPartyBoardEntry(const char* title, DWORD v1, DWORD v2, DWORD v3, DWORD v4, DWORD v5) {
    m_game->party.AddBoardEntry(title, v1, v2, v3, v4, v5);
}

void CUInterface::AddGuildMember(const char* name, BYTE b, DWORD value) { m_game->guild.AddMember(name, b, value); }
void CUInterface::ClearGuildMembers() { m_game->guild.ClearMembers(); }

void CUInterface::SetWarGuildInfo(int row, const char* text1, BYTE b1, DWORD d1, const char* text2, BYTE b2,
                                  DWORD d2) {
    m_game->guild.SetWarInfo(row, text1, b1, d1, text2, b2, d2);
}

void CUInterface::SetCastleListItem(int index, DWORD value) { m_game->guild.SetCastle(index, value); }
// Looked up by name in the characters part, not by id and not in the guild part, although the call
// stands among the guild's.
void CUInterface::SetNameFlag(const char* name, BOOL on) { m_game->characters.SetNameFlag(name, on); }

// ---- Items, storage, trade, shops ----

void CUInterface::AddInventoryItem(DWORD uid, DWORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int /*isNew*/) {
    // The last parameter, isNew, is not passed on, so new and old items are added alike.
    m_game->inventory.Add(uid, type, b1, b2, b3, b4);
}

void CUInterface::RemoveInventoryItem(DWORD uid) { m_game->inventory.Remove(uid); }

void CUInterface::AddItemEntry(DWORD uid, WORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int /*flags*/) {
    // Entries have their own add and remove calls in the inventory part: an item added with
    // AddInventoryItem goes through Add, one added here through AddEntry, and each has a matching
    // removal.
    m_game->inventory.AddEntry(uid, type, b1, b2, b3, b4);
}

void CUInterface::RemoveItemEntry(DWORD uid) { m_game->inventory.RemoveEntry(uid); }
int CUInterface::EquipItem(DWORD uid, WORD type) { return m_game->inventory.Equip(uid, type); }
int CUInterface::UnequipItem(DWORD uid, int /*flags*/) { return m_game->inventory.Unequip(uid); }
WORD CUInterface::GetEquippedItem(int position) { return m_game->inventory.Equipped(position); }
BOOL CUInterface::HasEmptyInventorySlot() { return m_game->inventory.HasEmptySlot(); }
BOOL CUInterface::HasRoomForItem(WORD type) { return m_game->inventory.HasRoomFor(type); }
void CUInterface::SetWeaponItem(int item) { m_game->inventory.SetWeapon(item); }
// Current comes first here, whereas SetHP, SetMP and SetTargetInfo take the maximum first. All are
// plain integers, so a mix-up compiles.
void CUInterface::SetWeight(int current, int maximum) { m_game->inventory.SetWeight(current, maximum); }
void CUInterface::AddStorageItem(DWORD item, WORD value, BYTE b) { m_game->storage.Add(item, value, b); }
void CUInterface::RemoveStorageItem(DWORD item) { m_game->storage.Remove(item); }
void CUInterface::ClearStorage() { m_game->storage.Clear(); }
void CUInterface::ShowStorage(BOOL show) { m_game->storage.Show(show); }
// The server storage has its own add, remove and clear in the same part, so ClearStorage does not
// go through ClearServer, nor the other way round.
void CUInterface::AddServerStorageItem(DWORD item, WORD value, BYTE b) { m_game->storage.AddServer(item, value, b); }
void CUInterface::RemoveServerStorageItem(DWORD item) { m_game->storage.RemoveServer(item); }
void CUInterface::ClearServerStorage() { m_game->storage.ClearServer(); }

void CUInterface::AddTradeItem(DWORD item, WORD value, BYTE b1, BYTE b2, BOOL mine) {
    // The flag mine is handed on as it came, so one call serves both sides of the trade.
    m_game->trade.AddItem(item, value, b1, b2, mine);
}

void CUInterface::ShowTradeWindow(BOOL show) { m_game->trade.Show(show); }
void CUInterface::ShowMyShop(BOOL show) { m_game->shops.ShowMyShop(show); }
void CUInterface::ShowPlayerShop(BOOL show) { m_game->shops.ShowPlayerShop(show); }
void CUInterface::AddPlayerShopItem(DWORD d1, DWORD d2, DWORD d3, BYTE b) { m_game->shops.AddPlayerShopItem(d1, d2, d3, b); }
void CUInterface::ClearCashShop() { m_game->shops.ClearCashShop(); }
void CUInterface::AddCashShopEntry(DWORD value) { m_game->shops.AddCashShopEntry(value); }
void CUInterface::AddCashShopItem(DWORD v1, DWORD v2, DWORD v3) { m_game->shops.AddCashShopItem(v1, v2, v3); }

// ---- Own character and world ----

void CUInterface::SetPlayerName(const char* name) { m_game->player.SetName(name); }
// Two parts need the position: the player part and the world part, which gets it as a cell.
// Neither is given the other, so both are told here; leaving one out would let them disagree.
void CUInterface::SetPlayerPosition(int x, int y) {
    m_game->player.SetPosition(x, y);
    m_game->world.SetPlayerCell(x, y);
}
void CUInterface::SetPlayerAlive(BOOL alive) { m_game->player.SetAlive(alive); }
// Maximum first, then current: a character with 30 of 100 points is SetHP(100, 30).
void CUInterface::SetHP(int maximum, int current) { m_game->player.SetHP(maximum, current); }
void CUInterface::SetMP(int maximum, int current) { m_game->player.SetMP(maximum, current); }

void CUInterface::SetClassExp(int cls, DWORD maximum, DWORD experience, int flag) {
    m_game->player.SetClassExp(cls, maximum, experience, flag);
}

void CUInterface::SetTypeValue(int index, WORD value) { m_game->player.SetTypeValue(index, value); }
void CUInterface::SetJob(BYTE job) { m_game->player.SetJob(job); }
void CUInterface::SetInfo1(DWORD value) { m_game->player.SetInfo1(value); }
void CUInterface::SetInfo2(DWORD value) { m_game->player.SetInfo2(value); }

void CUInterface::SetTargetInfo(DWORD id, int maximumHp, int hp, const char* name) {
    m_game->player.SetTarget(id, maximumHp, hp, name);
}

void CUInterface::SetDirection(float dx, float dy) { m_game->world.SetDirection(dx, dy); }
void CUInterface::SetMapID(WORD map) { m_game->world.SetMapId(map); }
void CUInterface::SetMiniMap(int map) { m_game->world.SetMiniMap(map); }
void CUInterface::AddMapMarker(int x, int y) { m_game->world.AddMarker(x, y); }
void CUInterface::AddSkill(WORD skill) { m_game->player.AddSkill(skill); }
BOOL CUInterface::Refresh() { return 1; }

// Kept by the answers part, not by the sound package. Reset replaces that part, so the settings
// have to be given again afterwards.
void CUInterface::SetSoundSettings(int musicOn, int musicVolume, int effectsOn, int effectsVolume) {
    m_game->answers.SetSoundSettings(musicOn, musicVolume, effectsOn, effectsVolume);
}

void CUInterface::SetPetInfo(const char* name, BYTE b, DWORD d1, DWORD exp, DWORD expMaximum, WORD w1, WORD w2,
                             WORD w3, WORD w4, WORD w5, WORD w6, WORD w7, WORD w8) {
    m_game->player.SetPetInfo(name, b, d1, exp, expMaximum, w1, w2, w3, w4, w5, w6, w7, w8);
}

void CUInterface::SetIDState(DWORD id, BYTE state) { m_game->idStates.Set(id, state); }
void CUInterface::AnswerIDState(DWORD p1, DWORD p2, BYTE state) { m_game->idStates.Answer(p1, p2, state); }

// ---- NPCs ----

const char* CUInterface::GetNpcName(DWORD npc) { return m_game->npcs.Name(npc); }
void CUInterface::SetNpcLink1(WORD link) { m_game->npcs.SetLink1(link); }
void CUInterface::SetNpcLink2(WORD link) { m_game->npcs.SetLink2(link); }
void CUInterface::OpenNpcDialog(DWORD npc, int /*unused*/, DWORD flags) { m_game->npcs.OpenDialog(npc, flags); }
void CUInterface::AddNpcListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3) { m_game->npcs.AddListItem(d, b1, b2, b3); }
void CUInterface::ShowNpcList(BOOL show) { m_game->npcs.ShowList(show); }

// ---- Payloads handed on ----

void CUInterface::HandleEvent401(DWORD p1, DWORD p2) { m_game->answers.Forwarded(401, p1, p2); }
// The event number is passed as the first argument, so a single Forwarded method serves all the
// events that carry two values.
void CUInterface::HandleEvent402(DWORD p1, DWORD p2) { m_game->answers.Forwarded(402, p1, p2); }
void CUInterface::HandleEvent406(DWORD p1, DWORD p2) { m_game->answers.Forwarded(406, p1, p2); }
void CUInterface::HandleEvent407(DWORD p1, DWORD p2) { m_game->answers.Forwarded(407, p1, p2); }
// This event carries one value, so it has a method of its own instead of a made-up second
// argument.
void CUInterface::HandleEvent409(DWORD p1) { m_game->answers.Forwarded409(p1); }
void CUInterface::HandleEvent416(DWORD p1, DWORD p2) { m_game->answers.Forwarded(416, p1, p2); }
// From here on each message goes to the one part that deals with it; 81 and 83, for example, go to
// the trade and 97 and 98 to the party. A message's values are passed on unchanged and in order.
void CUInterface::HandleMessage81(DWORD value, BOOL mine) { m_game->trade.Message81(value, mine); }
void CUInterface::HandleMessage83(DWORD value, BOOL mine) { m_game->trade.Message83(value, mine); }
void CUInterface::HandleMessage97(DWORD d1, DWORD d2, DWORD d3, DWORD d4, DWORD d5) { m_game->party.Message97(d1, d2, d3, d4, d5); }
void CUInterface::HandleMessage98(DWORD d1, WORD w, DWORD d2, DWORD d3) { m_game->party.Message98(d1, w, d2, d3); }
void CUInterface::HandleMessage108(WORD w, DWORD d) { m_game->npcs.Message108(w, d); }
void CUInterface::HandleMessage109(WORD w) { m_game->npcs.Message109(w); }
void CUInterface::HandleMessage115(DWORD d, BYTE b) { m_game->npcs.Message115(d, b); }
void CUInterface::HandleMessage146(BYTE b) { m_game->player.Message146(b); }
void CUInterface::HandleMessage158(BYTE b) { m_game->guild.Message158(b); }
void CUInterface::HandleMessage164(const char* text1, const char* text2) { m_game->friends.Message164(text1, text2); }
void CUInterface::HandleMessage165(WORD w, DWORD d, const char* text) { m_game->friends.Message165(w, d, text); }
void CUInterface::HandleMessage204(DWORD d1, DWORD d2) { m_game->shops.Message204(d1, d2); }
void CUInterface::HandleMessage206(DWORD d) { m_game->shops.Message206(d); }
void CUInterface::HandleMessage215(DWORD d) { m_game->shops.Message215(d); }
void CUInterface::HandleMessage242(DWORD d) { m_game->shops.Message242(d); }
void CUInterface::HandleMessage246(DWORD d1, DWORD d2) { m_game->shops.Message246(d1, d2); }
void CUInterface::HandleMessage256(DWORD d) { m_game->shops.Message256(d); }
void CUInterface::HandleMessage260(DWORD d1, DWORD d2, DWORD d3) { m_game->shops.Message260(d1, d2, d3); }
void CUInterface::HandleMessage261(DWORD d) { m_game->shops.Message261(d); }

// ---- Probe ----

std::vector<const GameState*> CUInterface::States() const {
    // The order is the order of asking: in OnButtonClicked, OnCellAction, GetList and the like,
    // the first state to say yes wins. A new part must be added here as well as to GameParts, or
    // it gets no clicks, mode changes or list updates. The pointers lead into m_game and hold
    // until Reset replaces it.
    const GameParts& g = *m_game;
    return {&m_characterList, &m_creationForm, &g.chat,    &g.characters, &g.friends, &g.party,
            &g.guild,         &g.inventory,    &g.storage, &g.trade,      &g.shops,   &g.player,
            &g.world,         &g.npcs,         &g.idStates, &g.answers};
}

std::vector<GameState*> CUInterface::States() {
    std::vector<GameState*> out;
    // std::as_const selects the const overload; without it this function would call itself without
    // end. Casting const away is sound because this overload runs on a non-const object, whose
    // members are not const either.
    for (const GameState* state : std::as_const(*this).States()) out.push_back(const_cast<GameState*>(state));
    return out;
}

// Asks the toolkit first, then handles the "shown " form, then asks the states in order. A null
// name is treated as an empty one. An unknown list and a known but empty one both come back as an
// empty vector, so the caller cannot tell them apart.
std::vector<std::string> CUInterface::GetList(const char* list) {
    const std::string name = list ? list : "";
    std::vector<std::string> out;
    if (m_toolkit.List(name, &out)) return out;
    // "shown <control>": what a list's lines or a grid's cells show.
    if (name.rfind("shown ", 0) == 0 && m_toolkit.ShownLines(name.c_str() + 6, &out)) return out;
    // The prefix test passes at position 0 only, and 6 is the length of "shown " with its space,
    // so "shown abc" asks for the control "abc". If the toolkit has no such control, the full
    // name, prefix included, still goes to the states.
    for (const GameState* state : States())
        if (state->List(name, &out)) return out;
    // A fresh empty vector, not out, so nothing that an unsuccessful query may have left in out
    // gets returned.
    return {};
}

// Same order of asking as GetList, without the "shown " form. An unknown name gives an empty
// string, just as a known value that is empty does.
std::string CUInterface::GetValue(const char* name) {
    const std::string n = name ? name : "";
    std::string out;
    if (m_toolkit.Value(n, &out)) return out;
    for (const GameState* state : States())
        if (state->Value(n, &out)) return out;
    return "";
}

}  // namespace gui
