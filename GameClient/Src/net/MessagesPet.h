// The pets: the own pet's values, summons, power, targets, names and experience.
#pragma once
#include "net/Messages.h"

// Room with the terminator: ReadString keeps at most 255 bytes of a name.
constexpr size_t PET_NAME_ROOM = 256;

// Both the array size and the loop bound in ReadPetInfo: one word before the name plus seven
// behind it. Changing it changes how many bytes are read.
constexpr int PET_INFO_WORDS = 8;

struct PetInfoMsg {
    BYTE btValue;
    DWORD dwValue;
    DWORD dwExp;
    DWORD dwExpMax;
    WORD awValue[PET_INFO_WORDS];  // value 1, then values 2 to 8 behind the name
    char szName[PET_NAME_ROOM];
};
void ReadPetInfo(Packet& packet, PetInfoMsg& m);

struct PetSummonMsg {
    DWORD dwOwnerID;
    BYTE btType;
    char szName[PET_NAME_ROOM];
};
void ReadPetSummon(Packet& packet, PetSummonMsg& m);

struct PetOwnerMsg {
    DWORD dwOwnerID;
};
void ReadPetOwner(Packet& packet, PetOwnerMsg& m);

struct PetPowerMsg {
    DWORD dwOwnerID;
    WORD wPower;
};
void ReadPetPower(Packet& packet, PetPowerMsg& m);

struct PetTargetMsg {
    // Stands first on the wire, so it has to be read to bring the position to dwTargetID; without
    // that read both later fields would come from four bytes too early.
    DWORD dwUnused;
    DWORD dwTargetID;
    BYTE btTargetKind;
};
void ReadPetTarget(Packet& packet, PetTargetMsg& m);

struct PetRenameMsg {
    DWORD dwOwnerID;
    char szName[PET_NAME_ROOM];
};
void ReadPetRename(Packet& packet, PetRenameMsg& m);

struct PetExpMsg {
    DWORD dwExp;
};
void ReadPetExp(Packet& packet, PetExpMsg& m);
