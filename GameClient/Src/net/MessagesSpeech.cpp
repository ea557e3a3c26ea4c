/*
 * Reads a monster's second appearance form and the messages made of value and text pairs.
 */
#include "net/MessagesSpeech.h"

#include "net/Packet.h"

void ReadMonsterAppear2(Packet& packet, MonsterAppear2Msg& m) {
    packet.ReadWord(m.wID).ReadWord(m.wType);
    // The nested calls run from the inside out: nX, nY, nFacing, then the two double words.
    ReadSigned(ReadSigned(ReadSigned(packet, m.nX), m.nY), m.nFacing).ReadDword(m.dwHP).ReadDword(m.dwMaxHP);
}

namespace {
// N comes from the array: 2 pairs for speech, 3 for 222.
template <size_t N>
void ReadValueTextPairs(Packet& packet, ValueTextPair (&pairs)[N]) {
    for (ValueTextPair& pair : pairs) packet.ReadDword(pair.dwValue).ReadString(pair.szText);
}
}  // namespace

void ReadEntitySpeech(Packet& packet, EntitySpeechMsg& m) { ReadValueTextPairs(packet, m.aPair); }

void ReadIgnored222(Packet& packet, Ignored222Msg& m) { ReadValueTextPairs(packet, m.aPair); }
