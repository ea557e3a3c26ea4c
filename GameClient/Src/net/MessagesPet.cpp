/*
 * Fills the pet messages field by field in wire order, with names copied into fixed arrays by a
 * ReadString that moves past the whole text even when it cuts it.
 */
#include "net/MessagesPet.h"

#include "net/Packet.h"

void ReadPetInfo(Packet& packet, PetInfoMsg& m) {
    packet.ReadByte(m.btValue).ReadDword(m.dwValue).ReadDword(m.dwExp).ReadDword(m.dwExpMax);
    packet.ReadWord(m.awValue[0]).ReadString(m.szName);
    // awValue[0] stands before the name and the other seven words behind it, so the loop starts at
    // 1.
    for (int i = 1; i < PET_INFO_WORDS; ++i) packet.ReadWord(m.awValue[i]);
}

void ReadPetSummon(Packet& packet, PetSummonMsg& m) {
    packet.ReadDword(m.dwOwnerID).ReadByte(m.btType).ReadString(m.szName);
}

void ReadPetOwner(Packet& packet, PetOwnerMsg& m) { packet.ReadDword(m.dwOwnerID); }

void ReadPetPower(Packet& packet, PetPowerMsg& m) { packet.ReadDword(m.dwOwnerID).ReadWord(m.wPower); }

void ReadPetTarget(Packet& packet, PetTargetMsg& m) {
    packet.ReadDword(m.dwUnused).ReadDword(m.dwTargetID).ReadByte(m.btTargetKind);
}

void ReadPetRename(Packet& packet, PetRenameMsg& m) { packet.ReadDword(m.dwOwnerID).ReadString(m.szName); }

void ReadPetExp(Packet& packet, PetExpMsg& m) { packet.ReadDword(m.dwExp); }
