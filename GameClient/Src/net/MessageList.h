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

// A list behind its count, a B or a W, each entry handed to take as soon as it is read.
template <class Count, class Entry, class Take>
long long VisitCountedList(Packet& packet, const char* szList, void (*read)(Packet&, Entry&), Take&& take) {
    static_assert(sizeof(Count) == 1 || sizeof(Count) == 2, "a list's count is a B or a W");
    Count count = 0;
    if constexpr (sizeof(Count) == 1)
        packet.ReadByte(count);
    else
        packet.ReadWord(count);
    return packet.ReadList(count, szList, read, take);
}

// The same, its entries kept in out.
template <class Count, class Entry>
long long ReadCountedList(Packet& packet, const char* szList, void (*read)(Packet&, Entry&), std::vector<Entry>& out) {
    return VisitCountedList<Count>(packet, szList, read, [&out](const Entry& e) { out.push_back(e); });
}
