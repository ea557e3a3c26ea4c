// The messages of the login server and of the game server before the game, each read into a record by
// one reader in the order of its fields; the handlers check and act on the record. Strings are cut to
// their record's room (255 bytes and a terminator).
#pragma once
#include "Platform/WinTypes.h"

class Packet;

constexpr int MESSAGE_TEXT_SIZE = 256;

// SC_LOGIN_RESULT: the hand-over strings come only with LOGIN_SUCCESS.
struct LoginResultMsg {
    BYTE btResult;
    char szSession1[MESSAGE_TEXT_SIZE];
    char szSession2[MESSAGE_TEXT_SIZE];
};
void ReadLoginResult(Packet& packet, LoginResultMsg& m);

// SC_GAME_LOGIN_RESULT, SC_CREATE_CHARACTER_RESULT, SC_DELETE_CHARACTER_RESULT.
struct ResultMsg {
    BYTE btResult;
};
void ReadResult(Packet& packet, ResultMsg& m);

// SC_CHARACTER_INFO: the own character.
struct CharacterInfoMsg {
    char szName[MESSAGE_TEXT_SIZE];
    BYTE btKind;
    DWORD dwID;
    DWORD dwHP, dwMaxHP;
    DWORD dwMP, dwMaxMP;
    WORD awTypeValue[3];
    WORD awClassLevel[4];
    DWORD adwExp[4];
    DWORD adwExpMax[4];
    DWORD dwInfo1;
    WORD wVehicle;
    BYTE btSpeed;
    DWORD dwCha;
    BYTE btJob;
    DWORD dwGuildID;
    DWORD dwInfo2;
};
void ReadCharacterInfo(Packet& packet, CharacterInfoMsg& m);

// One of the three entries of SC_CHARACTER_LIST; the handler acts on each before it reads the next.
struct CharacterListEntry {
    char szName[MESSAGE_TEXT_SIZE];  // CHARACTER_SLOT_UNUSED for an empty slot
    DWORD dwA, dwB, dwC, dwD;        // class levels
    BYTE btValue1;
    WORD awLook[7];  // look 3 is read and not used
    BYTE btValue2;
    BYTE btSlot;
};
void ReadCharacterListEntry(Packet& packet, CharacterListEntry& m);

// SC_ALREADY_CONNECTED_TEXT.
struct TextMsg {
    char szText[MESSAGE_TEXT_SIZE];
};
void ReadText(Packet& packet, TextMsg& m);

// The other characters in view (game server). Signed fields are cells; strings keep the room the
// character's record and the creature give them.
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

// SC_ENTER_WORLD: the zone to load, the own character's cell and layer in it, and the zone's castle war.
struct EnterWorldMsg {
    WORD wMapID;
    int nX, nY;
    BYTE btLayer;
    BYTE btMapKind;  // 0 and 1 outdoor, 2 and above indoor
    BYTE btWarCastle;
    DWORD dwWarGuild2;
    DWORD dwWarGuild1;
};
void ReadEnterWorld(Packet& packet, EnterWorldMsg& m);

// The monsters in view and the function entities' speech (game server). Monster ids are 16-bit; the
// signed fields are whole ground units.

// SC_MONSTER_APPEAR: the last byte is not used.
struct MonsterAppearMsg {
    WORD wID;
    WORD wType;
    int nX, nY;
    BYTE btSpeed, btBattleSpeed;  // tenths of a unit per second
    BYTE btBattle;                // nonzero: the battle motion group
    DWORD dwHP, dwMaxHP;
    BYTE btUnused;
};
void ReadMonsterAppear(Packet& packet, MonsterAppearMsg& m);

// SC_MONSTER_DISAPPEAR.
struct MonsterIdMsg {
    WORD wID;
};
void ReadMonsterId(Packet& packet, MonsterIdMsg& m);

// SC_MONSTER_MOVE: the cell to walk to.
struct MonsterMoveMsg {
    WORD wID;
    int nX, nY;
};
void ReadMonsterMove(Packet& packet, MonsterMoveMsg& m);

// SC_MONSTER_BATTLE: 0 the normal motion group, any other value the battle one.
struct MonsterBattleMsg {
    WORD wID;
    BYTE btBattle;
};
void ReadMonsterBattle(Packet& packet, MonsterBattleMsg& m);

// SC_MONSTER_APPEAR2: a monster with a facing and no speeds.
struct MonsterAppear2Msg {
    WORD wID;
    WORD wType;
    int nX, nY;
    int nFacing;  // degrees about the vertical axis
    DWORD dwHP, dwMaxHP;
};
void ReadMonsterAppear2(Packet& packet, MonsterAppear2Msg& m);

// A {D value; S text} pair of SC_ENTITY_SPEECH (an entity id and its balloon) and of SC_IGNORED_222.
struct ValueTextPair {
    DWORD dwValue;
    char szText[MESSAGE_TEXT_SIZE];
};
constexpr int ENTITY_SPEECH_PAIRS = 2;
constexpr int IGNORED_222_PAIRS = 3;
struct EntitySpeechMsg {
    ValueTextPair aPair[ENTITY_SPEECH_PAIRS];
};
void ReadEntitySpeech(Packet& packet, EntitySpeechMsg& m);
struct Ignored222Msg {
    ValueTextPair aPair[IGNORED_222_PAIRS];
};
void ReadIgnored222(Packet& packet, Ignored222Msg& m);
