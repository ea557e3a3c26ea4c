// The weather and the effects the world plays on creatures.
#pragma once
#include "net/Messages.h"

struct WeatherMsg {
    BYTE btWeather;
};
void ReadWeather(Packet& packet, WeatherMsg& m);

struct EffectKindMsg {
    WORD wKind;
};
void ReadEffectKind(Packet& packet, EffectKindMsg& m);

struct UseOnTargetMsg {
    WORD wItemID;
    DWORD dwUserID;
    DWORD dwTargetID;
    BYTE btTargetKind;
};
void ReadUseOnTarget(Packet& packet, UseOnTargetMsg& m);

struct GhostMsg {
    DWORD dwID;
    BYTE btGhost;
};
void ReadGhost(Packet& packet, GhostMsg& m);

// SC_MONSTER_STATUS_EFFECT and SC_CASH_EFFECT: a creature and an effect kind.
struct CreatureEffectMsg {
    DWORD dwID;
    WORD wKind;
};
void ReadCreatureEffect(Packet& packet, CreatureEffectMsg& m);
