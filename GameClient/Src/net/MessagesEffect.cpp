/*
 * Unpacks the weather and effect messages, which are short fixed runs of numbers without strings
 * or lists.
 */
#include "net/MessagesEffect.h"

#include "net/Packet.h"

void ReadWeather(Packet& packet, WeatherMsg& m) { packet.ReadByte(m.btWeather); }

void ReadEffectKind(Packet& packet, EffectKindMsg& m) { packet.ReadWord(m.wKind); }

// The user precedes the target here, while ReadCharacterAttack has the target first.
void ReadUseOnTarget(Packet& packet, UseOnTargetMsg& m) {
    packet.ReadWord(m.wItemID).ReadDword(m.dwUserID).ReadDword(m.dwTargetID).ReadByte(m.btTargetKind);
}

void ReadGhost(Packet& packet, GhostMsg& m) { packet.ReadDword(m.dwID).ReadByte(m.btGhost); }

void ReadCreatureEffect(Packet& packet, CreatureEffectMsg& m) { packet.ReadDword(m.dwID).ReadWord(m.wKind); }
