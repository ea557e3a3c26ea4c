// What the test servers answer by default, as state that tests and scripts change: the login result and
// its two hand-over strings, the game-server login result, the three character slots, the results of
// create and delete, and whether a selected character enters the game (with any messages that follow
// SC_ENTER_GAME in the same write). By default any account logs in, two characters are listed,
// creating and deleting change the list, and entering works. Every call is safe from any thread.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Items.h"
#include "OwnCharacter.h"
#include "TestServer.h"

namespace testserver {

struct Character {
    std::string name;                        // empty: the slot is unused ("UNUSE" on the wire)
    uint32_t levels[4] = {1, 1, 1, 1};       // class levels A, B, C, D
    uint8_t kind = 0;                        // value 1: 0 male, other female
    // Looks 1 to 7 of the list message, item ids of the catalogue: the hair, the face, (unused), upper
    // body, lower body, feet, hands.
    uint16_t looks[7] = {items::kHair, items::kFaceA, 0, items::kShirt, items::kTrousers, items::kFeet, items::kHands};
    uint8_t job = 0;                         // value 2
    bool pet = false;                        // it has a pet, which the world summons at entry
    bool Used() const { return !name.empty(); }
};

constexpr int kCharacterSlots = 3;
constexpr int kAutomatic = -1;  // create and delete results decided by the slots
constexpr uint8_t kWalkingSpeed = 30;  // three cells a second

class Conversation {
public:
    Conversation();

    void SetLoginResult(uint8_t result);
    void SetSession(const std::string& first, const std::string& second);
    void SetGameLoginResult(uint8_t result);
    void SetCharacter(int slot, const Character& character);
    void ClearCharacter(int slot);
    Character GetCharacter(int slot) const;
    // kAutomatic: create gives 1 for an empty or taken name, else 2 in the first free slot (then the
    // list follows); delete gives 1 for a used slot (which is emptied), else 0.
    void SetCreateResult(int result);
    void SetDeleteResult(int result);
    void SetEnterGame(bool enter);
    void AddAfterEnter(uint16_t type, const Fields& fields);
    // Runs right behind SC_ENTER_GAME, before the messages added above (the server's world entry).
    void SetOnEnter(std::function<void(Session&)> onEnter);
    // Runs with the record of the character a selection takes into the game, before anything is sent
    // (the server's world keeps it as its own character).
    void SetOnSelect(std::function<void(const OwnCharacter&)> onSelect);
    // The own character's speed in SC_CHARACTER_INFO, in tenths of a cell a second (default 1, a crawl;
    // the world's players want kWalkingSpeed).
    void SetOwnSpeed(uint8_t speed);

    // The messages as the replies send them.
    Fields LoginResult() const;
    Fields CharacterList() const;
    // The own character of a slot: id 1000 + slot, HP 100/100, MP 50/50, the own speed, nothing carried.
    OwnCharacter Own(int slot) const;
    // Its record as SC_CHARACTER_INFO gives it.
    Fields CharacterInfo(int slot) const;

    // The replies, called by the reply table with the request.
    void OnLogin(Session& session, const Request& request);
    void OnGameLogin(Session& session, const Request& request);
    void OnListRequest(Session& session, const Request& request);
    void OnSelect(Session& session, const Request& request);
    void OnCreate(Session& session, const Request& request);
    void OnDelete(Session& session, const Request& request);

private:
    struct Message {
        uint16_t type;
        Fields fields;
    };
    Fields CharacterListLocked() const;
    OwnCharacter OwnLocked(int slot) const;

    mutable std::mutex m_mutex;
    uint8_t m_loginResult;
    std::string m_session[2];
    uint8_t m_gameLoginResult;
    std::array<Character, kCharacterSlots> m_slots;
    int m_createResult = kAutomatic;
    int m_deleteResult = kAutomatic;
    bool m_enterGame = true;
    std::vector<Message> m_afterEnter;
    std::function<void(Session&)> m_onEnter;
    std::function<void(const OwnCharacter&)> m_onSelect;
    uint8_t m_ownSpeed = 1;
};

// The default characters: a male "Aldric" with face B in slot 0, seasoned and with a pet, and a female
// "Brenna" with face A in slot 1, a beginner (her class levels sum to 9 or less, so the spirit guide
// follows her) without a pet; both in the bare parts (the server sends no equipment, so the game dresses
// them in those).
Character DefaultCharacter(int slot);

}  // namespace testserver
