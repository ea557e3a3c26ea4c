/*
 * Unpacks the login and character selection messages into plain records, field by field in message
 * order. Under ReadMessage a record starts zeroed, so a field that a reader skips stays zero.
 * ReadSigned and the one-field readers at the end serve the in-game messages too.
 */
#include "net/Messages.h"

#include "net/Packet.h"
#include "net/Protocol.h"

// Any other result leaves both strings untouched, which under ReadMessage means empty.
void ReadLoginResult(Packet& packet, LoginResultMsg& m) {
    packet.ReadByte(m.btResult);
    if (m.btResult == LOGIN_SUCCESS) packet.ReadString(m.szSession1).ReadString(m.szSession2);
}

void ReadResult(Packet& packet, ResultMsg& m) { packet.ReadByte(m.btResult); }

// Experience comes as all four current values and then all four maxima, not in pairs.
void ReadCharacterInfo(Packet& packet, CharacterInfoMsg& m) {
    packet.ReadString(m.szName).ReadByte(m.btKind).ReadDword(m.dwID).ReadDword(m.dwHP).ReadDword(m.dwMaxHP);
    packet.ReadDword(m.dwMP).ReadDword(m.dwMaxMP);
    for (WORD& w : m.awTypeValue) packet.ReadWord(w);
    for (WORD& w : m.awClassLevel) packet.ReadWord(w);
    for (DWORD& d : m.adwExp) packet.ReadDword(d);
    for (DWORD& d : m.adwExpMax) packet.ReadDword(d);
    packet.ReadDword(m.dwInfo1).ReadWord(m.wVehicle).ReadByte(m.btSpeed).ReadDword(m.dwCha);
    packet.ReadByte(m.btJob).ReadDword(m.dwGuildID).ReadDword(m.dwInfo2);
}

void ReadCharacterListEntry(Packet& packet, CharacterListEntry& m) {
    packet.ReadString(m.szName);
    packet.ReadDword(m.dwA).ReadDword(m.dwB).ReadDword(m.dwC).ReadDword(m.dwD);
    packet.ReadByte(m.btValue1);
    for (WORD& w : m.awLook) packet.ReadWord(w);
    packet.ReadByte(m.btValue2).ReadByte(m.btSlot);
}

void ReadText(Packet& packet, TextMsg& m) { packet.ReadString(m.szText); }

// 0xFFFFFFFF comes out as -1. Returning the packet lets calls nest or chain, the inner one reading
// first.
Packet& ReadSigned(Packet& packet, int& value) {
    DWORD d = 0;
    packet.ReadDword(d);
    value = static_cast<int>(d);
    return packet;
}

void ReadByteMsg(Packet& packet, ByteMsg& m) { packet.ReadByte(m.btValue); }

void ReadWordMsg(Packet& packet, WordMsg& m) { packet.ReadWord(m.wValue); }

void ReadDwordMsg(Packet& packet, DwordMsg& m) { packet.ReadDword(m.dwValue); }
