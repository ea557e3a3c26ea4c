/*
 * Unpacks guild, name colour, castle and tax messages. The member and castle lists pass a
 * one-entry reader to ReadCountedList, while the war guild and colour guild messages carry no
 * count and fill arrays of fixed size.
 */
#include "net/MessagesGuild.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadGuildInfo(Packet& packet, GuildInfoMsg& m) {
    packet.ReadDword(m.dwCharacterID).ReadString(m.strGuild).ReadWord(m.wValue).ReadByte(m.btRank).ReadDword(m.dwGuildID);
}

void ReadGuildMemberEntry(Packet& packet, GuildMemberEntry& m) { packet.ReadString(m.strName).ReadDword(m.dwValue).ReadByte(m.btValue); }

void ReadNameColor(Packet& packet, NameColorMsg& m) {
    packet.ReadDword(m.dwCharacterID).ReadByte(m.btRed).ReadByte(m.btGreen).ReadByte(m.btBlue);
}

// Two strings and two unused values come before the rows; the unused ones are read to reach the
// first row.
void ReadWarGuild(Packet& packet, WarGuildMsg& m) {
    packet.ReadString(m.strFirst).ReadString(m.strSecond).ReadDword(m.dwUnused1).ReadDword(m.dwUnused2);
    // Six rows of two halves make 12 reads, both halves of a row before the next row. Each half
    // arrives as byte, text, value, which is not the order of its members.
    for (auto& row : m.aRow)
        for (WarGuildHalf& half : row) packet.ReadByte(half.btValue).ReadString(half.strText).ReadDword(half.dwValue);
}

void ReadCastle(Packet& packet, DWORD& dwValue) { packet.ReadDword(dwValue); }

void ReadColorGuild(Packet& packet, ColorGuildMsg& m) {
    for (DWORD& dwGuild : m.adwGuild) packet.ReadDword(dwGuild);
}

void ReadGuildMemberList(Packet& packet, GuildMemberListMsg& m) {
    ReadCountedList<WORD>(packet, "Guild member list", ReadGuildMemberEntry, m.vecEntries);
}

void ReadCastleList(Packet& packet, CastleListMsg& m) { ReadCountedList<WORD>(packet, "Castle list", ReadCastle, m.vecEntries); }

void ReadTax(Packet& packet, TaxMsg& m) { packet.ReadDword(m.dwRate); }
