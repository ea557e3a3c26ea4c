/*
 * Looks up the own character's items by scanning the inventory, where the first match wins and 0
 * or null means none, and writes its record as a message.
 */
#include "OwnCharacter.h"

namespace testserver {

// The pointer leads into the inventory vector, so adding or removing items can make it invalid.
OwnItem* OwnCharacter::Find(uint32_t uid) {
    for (OwnItem& item : inventory)
        if (item.uid == uid) return &item;
    return nullptr;
}

uint32_t OwnCharacter::WornAt(uint8_t place) const {
    for (const OwnItem& item : inventory)
        if (item.worn && item.bytes[0] == place) return item.uid;
    return 0;
}

uint16_t OwnCharacter::Weapon() const {
    for (const OwnItem& item : inventory)
        if (item.worn && item.bytes[0] == kWeaponPlace) return static_cast<uint16_t>(item.type);
    return 0;
}

// The order and width of the fields are the message's layout, so both must stay as they are.
Fields CharacterInfoFields(const OwnCharacter& own) {
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    Fields f;
    f.String(own.name).Byte(own.kind).Dword(own.id);
    f.Dword(u(own.hp)).Dword(u(own.maxHp)).Dword(u(own.mp)).Dword(u(own.maxMp));
    for (int i = 0; i < 3; ++i) f.Word(0);
    for (uint16_t level : own.levels) f.Word(level);
    for (int i = 0; i < 4; ++i) f.Dword(0);
    for (int i = 0; i < 4; ++i) f.Dword(100);
    f.Dword(0).Word(0).Byte(own.speed).Dword(0).Byte(own.job).Dword(0).Dword(0);
    return f;
}

}  // namespace testserver
