// The lists of the in-game messages: entries kept in message order, as far as the packet's list rule
// takes them.
#pragma once
#include <vector>

#include "net/Packet.h"

template <class Entry>
long long ReadEntries(Packet& packet, long long llCount, const char* szList, void (*read)(Packet&, Entry&),
                      std::vector<Entry>& out) {
    return packet.ReadList(llCount, szList, read, [&out](const Entry& e) { out.push_back(e); });
}

// A list behind its count, a B or a W.
template <class Count, class Entry>
long long ReadCountedList(Packet& packet, const char* szList, void (*read)(Packet&, Entry&), std::vector<Entry>& out) {
    static_assert(sizeof(Count) == 1 || sizeof(Count) == 2, "a list's count is a B or a W");
    Count count = 0;
    if constexpr (sizeof(Count) == 1)
        packet.ReadByte(count);
    else
        packet.ReadWord(count);
    return ReadEntries(packet, count, szList, read, out);
}
