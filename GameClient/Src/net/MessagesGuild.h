// Guilds, name colours, the castles and the war guilds.
#pragma once
#include <string>
#include <vector>

#include "net/Messages.h"

constexpr int WAR_GUILD_ROWS = 6;

struct GuildInfoMsg {
    DWORD dwCharacterID;
    std::string strGuild;
    WORD wValue;
    BYTE btRank;
    DWORD dwGuildID;
};
void ReadGuildInfo(Packet& packet, GuildInfoMsg& m);

struct GuildMemberEntry {
    std::string strName;
    DWORD dwValue;
    BYTE btValue;
};
void ReadGuildMemberEntry(Packet& packet, GuildMemberEntry& m);

struct NameColorMsg {
    DWORD dwCharacterID;
    BYTE btRed, btGreen, btBlue;
};
void ReadNameColor(Packet& packet, NameColorMsg& m);

// One half of a war guild row, as the GUI takes it: text, byte, value.
struct WarGuildHalf {
    std::string strText;
    BYTE btValue;
    DWORD dwValue;
};

struct WarGuildMsg {
    std::string strFirst, strSecond;
    DWORD dwUnused1, dwUnused2;
    WarGuildHalf aRow[WAR_GUILD_ROWS][2];
};

// Every row is read, also past a message cut short: the dialog always gets all six.
void ReadWarGuild(Packet& packet, WarGuildMsg& m);

void ReadCastle(Packet& packet, DWORD& dwValue);

// SC_COLOR_GUILD: the guilds whose titles are coloured.
constexpr int COLOR_GUILDS = 6;
struct ColorGuildMsg {
    DWORD adwGuild[COLOR_GUILDS];
};
void ReadColorGuild(Packet& packet, ColorGuildMsg& m);

// SC_GUILD_MEMBER_LIST.
using GuildMemberListMsg = ListMsg<GuildMemberEntry>;
void ReadGuildMemberList(Packet& packet, GuildMemberListMsg& m);

// SC_CASTLE_LIST: one value per castle, in the dialog's row order.
using CastleListMsg = ListMsg<DWORD>;
void ReadCastleList(Packet& packet, CastleListMsg& m);

// SC_TAX and SC_TAX_235: the tax rate.
struct TaxMsg {
    DWORD dwRate;
};
void ReadTax(Packet& packet, TaxMsg& m);
