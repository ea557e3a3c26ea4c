// One row of a scene's dispatch table: a message type and the scene's handler of it, which reads the
// message from the scene's packet.
#pragma once
#include <cstddef>

#include "Platform/WinTypes.h"

template <class Scene>
struct PacketEntry {
    WORD type;
    void (Scene::*handle)();  // null: the type has no handler of its own yet
};

// Runs the table's handler of the type; false when the table names none.
template <class Scene, size_t N>
bool DispatchPacket(Scene& scene, const PacketEntry<Scene> (&table)[N], WORD type) {
    for (const PacketEntry<Scene>& entry : table)
        if (entry.type == type && entry.handle) {
            (scene.*entry.handle)();
            return true;
        }
    return false;
}
