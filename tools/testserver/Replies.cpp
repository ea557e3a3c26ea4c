// The built-in replies of the test servers, one entry per request type, answering from the server's
// conversation state. Tests replace or add entries with TestServer::SetReply.
#include "Conversation.h"
#include "GameReplies.h"
#include "net/Protocol.h"
#include "TestServer.h"

namespace testserver {
namespace {

constexpr char kDefaultSession1[] = "session-one";
constexpr char kDefaultSession2[] = "session-two";

// The keep-alive is only recorded.
void NoReply(Session&, const Request&) {}

bool ValidSlot(int slot) { return slot >= 0 && slot < kCharacterSlots; }

}  // namespace

Character DefaultCharacter(int slot) {
    Character c;
    if (slot == 0) {
        c.name = "Aldric";
        c.levels[0] = 12;
        c.levels[1] = 3;
        c.kind = 0;
        c.looks[1] = items::kFaceB;
        c.job = 1;
        c.pet = true;
    } else if (slot == 1) {
        c.name = "Brenna";
        c.levels[0] = 2;
        c.levels[2] = 3;
        c.levels[3] = 2;
        c.kind = 1;
        c.job = 2;
    }
    return c;
}

Conversation::Conversation() : m_loginResult(LOGIN_SUCCESS), m_gameLoginResult(GAME_LOGIN_ACCEPTED) {
    m_session[0] = kDefaultSession1;
    m_session[1] = kDefaultSession2;
    for (int i = 0; i < kCharacterSlots; ++i) m_slots[i] = DefaultCharacter(i);
}

void Conversation::SetLoginResult(uint8_t result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginResult = result;
}

void Conversation::SetSession(const std::string& first, const std::string& second) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session[0] = first;
    m_session[1] = second;
}

void Conversation::SetGameLoginResult(uint8_t result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gameLoginResult = result;
}

void Conversation::SetCharacter(int slot, const Character& character) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ValidSlot(slot)) m_slots[slot] = character;
}

// SetCharacter takes m_mutex itself, so this must not lock it first: one thread cannot lock a
// std::mutex twice.
void Conversation::ClearCharacter(int slot) { SetCharacter(slot, Character()); }

Character Conversation::GetCharacter(int slot) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ValidSlot(slot) ? m_slots[slot] : Character();
}

void Conversation::SetCreateResult(int result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_createResult = result;
}

void Conversation::SetDeleteResult(int result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deleteResult = result;
}

void Conversation::SetEnterGame(bool enter) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enterGame = enter;
}

// Messages add up over the calls and go out in the order they were added; nothing here empties the
// list.
void Conversation::AddAfterEnter(uint16_t type, const Fields& fields) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_afterEnter.push_back({type, fields});
}

void Conversation::SetOnEnter(std::function<void(Session&)> onEnter) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onEnter = std::move(onEnter);
}

void Conversation::SetOnSelect(std::function<void(const OwnCharacter&)> onSelect) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onSelect = std::move(onSelect);
}

void Conversation::SetOwnSpeed(uint8_t speed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ownSpeed = speed;
}

Fields Conversation::LoginResult() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    Fields f;
    f.Byte(m_loginResult);
    if (m_loginResult == LOGIN_SUCCESS) f.String(m_session[0]).String(m_session[1]);
    return f;
}

Fields Conversation::CharacterList() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return CharacterListLocked();
}

// The caller holds m_mutex. Every slot is written, used or not, so the records keep their order
// and count; an unused one carries CHARACTER_SLOT_UNUSED in place of a name, and each record ends
// with the slot's own number.
Fields Conversation::CharacterListLocked() const {
    Fields f;
    for (int slot = 0; slot < kCharacterSlots; ++slot) {
        const Character& c = m_slots[slot];
        f.String(c.Used() ? c.name : std::string(CHARACTER_SLOT_UNUSED));
        for (uint32_t level : c.levels) f.Dword(level);
        f.Byte(c.kind);
        for (uint16_t look : c.looks) f.Word(look);
        f.Byte(c.job).Byte(static_cast<uint8_t>(slot));
    }
    return f;
}

OwnCharacter Conversation::Own(int slot) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return OwnLocked(slot);
}

// The caller holds m_mutex, which is why OnSelect uses this and not Own. An invalid slot gives the
// fields of an empty character, though the id still counts from kFirstCharacterId: slot 1 gives
// kFirstCharacterId + 1.
OwnCharacter Conversation::OwnLocked(int slot) const {
    const Character c = ValidSlot(slot) ? m_slots[slot] : Character();
    OwnCharacter own;
    own.slot = slot;
    own.id = kFirstCharacterId + static_cast<uint32_t>(slot);
    own.name = c.name;
    own.kind = c.kind;
    own.job = c.job;
    own.pet = c.pet;
    for (int i = 0; i < 4; ++i) own.levels[i] = static_cast<uint16_t>(c.levels[i]);
    own.speed = m_ownSpeed;
    return own;
}

Fields Conversation::CharacterInfo(int slot) const { return CharacterInfoFields(Own(slot)); }

void Conversation::OnLogin(Session& session, const Request&) { session.Send(SC_LOGIN_RESULT, LoginResult()); }

void Conversation::OnGameLogin(Session& session, const Request&) {
    uint8_t result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result = m_gameLoginResult;
    }
    session.Send(SC_GAME_LOGIN_RESULT, Fields().Byte(result));
}

void Conversation::OnListRequest(Session& session, const Request&) { session.Send(SC_CHARACTER_LIST, CharacterList()); }

// Answers the choice of a character with its record and the entry into the game. What is needed is
// copied under m_mutex first and sent after it is released, since the two callbacks may come back
// into this class and lock it again.
void Conversation::OnSelect(Session& session, const Request& request) {
    // A number above the int range turns negative here, 0xFFFFFFFF into -1, and ValidSlot then
    // refuses it.
    const int slot = static_cast<int>(request.Reader().Dword());
    std::vector<Message> after;
    std::function<void(Session&)> onEnter;
    std::function<void(const OwnCharacter&)> onSelect;
    OwnCharacter own;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With entering switched off, or for a bad or empty slot, the client gets no answer at
        // all.
        if (!m_enterGame || !ValidSlot(slot) || !m_slots[slot].Used()) return;
        after = m_afterEnter;
        onEnter = m_onEnter;
        onSelect = m_onSelect;
        own = OwnLocked(slot);
    }
    // Runs before anything is queued for the client, so what it sets up is in place when the entry
    // goes out.
    if (onSelect) onSelect(own);
    // One write: the record, the entry and whatever follows it arrive together.
    session.Send(SC_CHARACTER_INFO, CharacterInfoFields(own));
    session.Send(SC_ENTER_GAME);
    if (onEnter) onEnter(session);
    for (const Message& m : after) session.Send(m.type, m.fields);
}

// Takes name, kind and six looks in the order sent. Reads past the end of a short request yield
// zeros or an empty name. The character is built before locking; only the search for a slot and
// the store need m_mutex.
void Conversation::OnCreate(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    Character c;
    c.name = r.String();
    c.kind = r.Byte();
    uint16_t looks[6];
    for (uint16_t& look : looks) look = r.Word();
    // The GUI keeps list looks 1, 2, 4, 5, 7, 6 in that order; these six come back in the same order.
    const int listLook[6] = {0, 1, 3, 4, 6, 5};
    // The last two swap places: looks[4] goes to index 6 of the list looks and looks[5] to index
    // 5.
    for (int i = 0; i < 6; ++i) c.looks[listLook[i]] = looks[i];
    c.looks[2] = 0;

    int result;
    bool sendList = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result = m_createResult;
        int free = -1;
        // An empty name counts as taken, so kAutomatic never creates a character without one.
        bool taken = c.name.empty();
        for (int i = 0; i < kCharacterSlots; ++i) {
            if (m_slots[i].Used() && m_slots[i].name == c.name) taken = true;
            if (!m_slots[i].Used() && free < 0) free = i;
        }
        // A result set by SetCreateResult stands whatever the name; only kAutomatic looks at taken
        // names and free slots. The character is stored for CREATE_DONE alone, and only if a slot
        // is free.
        if (result == kAutomatic) result = (taken || free < 0) ? CREATE_NAME_TAKEN : CREATE_DONE;
        if (result == CREATE_DONE && free >= 0) {
            m_slots[free] = c;
            sendList = true;
        }
    }
    session.Send(SC_CREATE_CHARACTER_RESULT, Fields().Byte(static_cast<uint8_t>(result)));
    // CharacterList locks m_mutex itself, so it has to come after the block above. The result goes
    // first, then the list with the new character.
    if (sendList) session.Send(SC_CHARACTER_LIST, CharacterList());
}

// The slot stays unsigned, so one check against kCharacterSlots covers both ends. On kAutomatic an
// unused or out-of-range slot gives DELETE_FAILED; a fixed DELETE_DONE is answered even then, but
// clears nothing.
void Conversation::OnDelete(Session& session, const Request& request) {
    const uint32_t slot = request.Reader().Dword();
    int result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result = m_deleteResult;
        const bool used = slot < kCharacterSlots && m_slots[slot].Used();
        if (result == kAutomatic) result = used ? DELETE_DONE : DELETE_FAILED;
        if (result == DELETE_DONE && used) m_slots[slot] = Character();
    }
    session.Send(SC_DELETE_CHARACTER_RESULT, Fields().Byte(static_cast<uint8_t>(result)));
}

// Each bound reply keeps a reference to the server's conversation, so settings changed later show
// in the next answer. SetReply overwrites: Start calls this when defaultReplies is set, and an
// entry made for one of these types before Start is lost.
void InstallDefaultReplies(TestServer& server) {
    Conversation& talk = server.GetConversation();
    auto bind = [&talk](void (Conversation::*reply)(Session&, const Request&)) {
        return [&talk, reply](Session& session, const Request& request) { (talk.*reply)(session, request); };
    };
    server.SetReply(LOGIN, CS_KEEP_ALIVE, NoReply);
    server.SetReply(GAME, CS_KEEP_ALIVE, NoReply);
    server.SetReply(LOGIN, CS_LOGIN, bind(&Conversation::OnLogin));
    server.SetReply(GAME, CS_GAME_LOGIN, bind(&Conversation::OnGameLogin));
    server.SetReply(GAME, CS_CHARACTER_LIST_REQUEST, bind(&Conversation::OnListRequest));
    server.SetReply(GAME, CS_SELECT_CHARACTER, bind(&Conversation::OnSelect));
    server.SetReply(GAME, CS_CREATE_CHARACTER, bind(&Conversation::OnCreate));
    server.SetReply(GAME, CS_DELETE_CHARACTER, bind(&Conversation::OnDelete));
    InstallGameReplies(server);
}

}  // namespace testserver
