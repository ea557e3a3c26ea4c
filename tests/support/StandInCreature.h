// A creature for tests where no real kind exists yet: the base creature with the operations it leaves
// open filled in by do-nothing answers, and its id settable. Derive to expose more of the base.
#pragma once
#include "creatures/Creature.h"

namespace support {

class StandInCreature : public CCreature {
public:
    explicit StandInCreature(DWORD id = 0) { m_dwID = id; }
    BOOL ChangeEquipment(WORD, BOOL) override { return 1; }
    BOOL Update(DWORD) override { return 1; }
    void RenderOverlay() override {}
    int GetType() override { return CREATURE_CHARACTER; }
    BOOL WalkTo(const Vector3*) override { return 1; }
    void SetMercenary(ICreature*) override {}
    int GetBodyType() override { return 0; }
};

}  // namespace support
