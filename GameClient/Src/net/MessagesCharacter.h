// The other characters in view. Signed fields are cells; strings keep the room the character's record
// and the creature give them.
#pragma once
#include "net/Messages.h"

constexpr int CHARACTER_NAME_SIZE = 80;  // InfoCharacter::szName

// SC_CHARACTER_APPEAR: a character with its look and state, fields in the message's order.
struct CharacterAppearMsg {
    DWORD dwID;
    char szName[CHARACTER_NAME_SIZE];
    BYTE btKind;
    BYTE btAppearEffect;
    int nX, nY;
    WORD wLook, wFace, wRangeWeapon, wCloseWeapon, wPart1, wHelmet, wUpper, wPart2, wShield, wPart0;
    BYTE btUnused17;
    BYTE btLayer;
    WORD wWeapon;  // the held weapon
    WORD wVehicle;
    BYTE btSpeed;
    BYTE btUnused22;
    char szGuild[MESSAGE_TEXT_SIZE];
    WORD wGuildValue;
    BYTE btGhost;
    BYTE btUnused26;
    BYTE btHoldMotion;
    int nPointX, nPointY;  // the cell a held motion faces
    char szUnused30[MESSAGE_TEXT_SIZE];
    BYTE btListValue;
    DWORD dwListValue;
    BYTE btGuildRank;
    BYTE btShopTitle;
    char szShopTitle[MESSAGE_TEXT_SIZE];
    DWORD dwGuildID;
    BYTE btRed, btGreen, btBlue;
};
void ReadCharacterAppear(Packet& packet, CharacterAppearMsg& m);

// SC_CHARACTER_DISAPPEAR.
struct CharacterDisappearMsg {
    DWORD dwID;
    BYTE btLeaveEffect;
};
void ReadCharacterDisappear(Packet& packet, CharacterDisappearMsg& m);

// SC_CHARACTER_MOVE.
struct CharacterMoveMsg {
    DWORD dwID;
    int nX, nY;
    BYTE btLayer;
};
void ReadCharacterMove(Packet& packet, CharacterMoveMsg& m);

// SC_CHARACTER_CHECK; SC_OP_103 has the id alone.
struct CharacterCheckMsg {
    DWORD dwID;
    BYTE btUnused;
};
void ReadCharacterCheck(Packet& packet, CharacterCheckMsg& m);
struct CharacterIdMsg {
    DWORD dwID;
};
void ReadCharacterId(Packet& packet, CharacterIdMsg& m);
