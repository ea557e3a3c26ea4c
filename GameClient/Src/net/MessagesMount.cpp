/*
 * Unpacks a mount message: character id, kind and speed.
 */
#include "net/MessagesMount.h"

#include "net/Packet.h"

void ReadMount(Packet& packet, MountMsg& m) { packet.ReadDword(m.dwID).ReadWord(m.wKind).ReadByte(m.btSpeed); }
