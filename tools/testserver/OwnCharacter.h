// The own character as the game server keeps it: the one the selection took into the game (its slot, id
// and name), what it carries and where it wears it, and its values. The selection reply sets it; every
// theme of the world reads it from there, so a character that enters with another slot is that one in
// every answer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Items.h"
#include "TestServer.h"

namespace testserver {

constexpr uint32_t kFirstCharacterId = 1000;  // the own character's id is this plus its slot
// The equipment places of the catalogue (an item's "position"): the GUI keeps an item's place as its
// first byte, sends it back when the item is to be worn, and dresses the own character by it.
constexpr uint8_t kWeaponPlace = 1;  // the held weapon
constexpr uint8_t kUpperPlace = 3;   // the upper body
constexpr uint8_t kLowerPlace = 4, kHelmetPlace = 5, kShieldPlace = 9;

// The place of an item the server hands out, 0 for one that is not worn.
constexpr uint8_t PlaceOf(uint32_t type) {
    switch (type) {
        case items::kSword: return kWeaponPlace;
        case items::kJacket: return kUpperPlace;
        case items::kLeggings: return kLowerPlace;
        case items::kHelmet: return kHelmetPlace;
        case items::kShield: return kShieldPlace;
        default: return 0;
    }
}

struct OwnItem {
    uint32_t uid = 0;
    uint32_t type = 0;
    uint8_t bytes[4] = {};  // the GUI's four bytes; the first is the equipment place while worn
    bool worn = false;
};

struct OwnCharacter {
    int slot = -1;
    uint32_t id = kFirstCharacterId;
    std::string name;
    uint8_t kind = 0;  // 0 male, other female
    uint8_t job = 0;
    uint16_t levels[4] = {1, 1, 1, 1};  // class levels A to D
    int32_t hp = 100, maxHp = 100, mp = 50, maxMp = 50;
    uint8_t speed = 1;  // tenths of a cell a second
    bool pet = false;   // it has a pet (a new character has none)
    std::vector<OwnItem> inventory;

    OwnItem* Find(uint32_t uid);
    // The uid of the item worn at the place, 0 when none is.
    uint32_t WornAt(uint8_t place) const;
    // The item type of the held weapon, 0 for bare hands.
    uint16_t Weapon() const;
};

// SC_CHARACTER_INFO: the own-character record the selection sends.
Fields CharacterInfoFields(const OwnCharacter& own);

}  // namespace testserver
