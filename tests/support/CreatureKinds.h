// The four creature kinds the World makes by name, each made as a test creature T constructed from its
// kind's type, for tests that register them in place of the client's.
#pragma once
#include "Common/Component.h"
#include "Common/Interface/Creature.h"

namespace support {

template <class T>
struct TestCreatureKinds {
    template <int TYPE>
    static IComponent* Make() {
        return new T(TYPE);
    }
    static inline const ComponentInfo list[] = {
        {"Character", Make<CREATURE_CHARACTER>},
        {"Monster", Make<CREATURE_MONSTER>},
        {"NPC", Make<CREATURE_NPC>},
        {"Mercenary", Make<CREATURE_MERCENARY>},
        {nullptr, nullptr},
    };
    static T* As(ICreature* creature) { return static_cast<T*>(creature); }
};

}  // namespace support
