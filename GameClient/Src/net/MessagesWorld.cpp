/*
 * Reads the zone message and a skipped one field by field in wire order.
 */
#include "net/MessagesWorld.h"

#include "net/Packet.h"

void ReadEnterWorld(Packet& packet, EnterWorldMsg& m) {
    packet.ReadWord(m.wMapID);
    ReadSigned(ReadSigned(packet, m.nX), m.nY).ReadByte(m.btLayer).ReadByte(m.btMapKind);
    // dwWarGuild2 comes before dwWarGuild1 on the wire.
    packet.ReadByte(m.btWarCastle).ReadDword(m.dwWarGuild2).ReadDword(m.dwWarGuild1);
}

void ReadIgnored118(Packet& packet, Ignored118Msg& m) { packet.ReadWord(m.wSkipped).ReadByte(m.btSkipped); }
