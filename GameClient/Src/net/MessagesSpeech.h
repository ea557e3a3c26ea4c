// The second form of a monster's appearance and the function entities' speech.
#pragma once
#include "net/Messages.h"

// Monster ids are 16-bit; the signed fields are whole ground units.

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
