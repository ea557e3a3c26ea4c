// Every message is read into a record by one reader in the order of its fields; the handlers check and
// act on the record. Strings are cut to their record's room (255 bytes and a terminator). This header
// holds the messages of the login server and of the game server before the game; each theme of the game
// keeps its records in net/Messages<Theme>.h beside it.
#pragma once
#include <cstddef>
#include <vector>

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

// A signed D field, as the in-game records hold cells and ground units.
Packet& ReadSigned(Packet& packet, int& value);

// The message read into its record by its reader: const ChatMsg m = ReadMessage(m_Packet, ReadChat);
template <class Msg>
Msg ReadMessage(Packet& packet, void (*read)(Packet&, Msg&)) {
    Msg m{};
    read(packet, m);
    return m;
}

// An in-game message that is one list behind its count, its entries in message order.
template <class Entry>
struct ListMsg {
    std::vector<Entry> vecEntries;
};

// The in-game messages of one field, which several types share.
struct ByteMsg {
    BYTE btValue;
};
void ReadByteMsg(Packet& packet, ByteMsg& m);

struct WordMsg {
    WORD wValue;
};
void ReadWordMsg(Packet& packet, WordMsg& m);

struct DwordMsg {
    DWORD dwValue;
};
void ReadDwordMsg(Packet& packet, DwordMsg& m);
