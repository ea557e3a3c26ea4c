// A creature for tests where no real kind exists yet: the base creature with the operations it leaves
// open filled in by do-nothing answers, of the type and id it is given, standing where it is put. Derive
// to expose more of the base.
#pragma once
#include "creatures/Creature.h"

namespace support {

class StandInCreature : public CCreature {
public:
    explicit StandInCreature(DWORD id = 0, int type = CREATURE_CHARACTER) : m_nType(type) { m_dwID = id; }
    BOOL ChangeEquipment(WORD, BOOL) override { return 1; }
    BOOL Update(DWORD) override { return 1; }
    void RenderOverlay() override {}
    int GetType() override { return m_nType; }
    BOOL WalkTo(const Vector3*) override { return 1; }
    void SetMercenary(ICreature*) override {}
    int GetBodyType() override { return 0; }

    void Place(float x, float y, float z) {
        const Vector3 v(x, y, z);
        SetPosition(&v);
    }

private:
    int m_nType;
};

}  // namespace support
