// The shared memory manager. The client's scene, network-client, creature, action, motion-table, mount
// and weapon-trace-table objects come from it; it counts live blocks so that tests can see leaks.
#pragma once
#include <cstddef>
#include <new>

class MemoryMgr {
public:
    // A block of at least size bytes, or null when refused.
    void* Alloc(size_t size);
    void Free(void* block);  // null is ignored

    size_t GetLiveBlocks() const;
    size_t GetLiveBytes() const;
    // Tests: refuse every allocation after the next n succeed (-1: never refuse).
    void SetFailAfter(long n);
};

extern MemoryMgr GlobalMemory;

// Base for classes whose objects live in GlobalMemory: `new` returns null when GlobalMemory refuses.
struct CGlobalMemoryObject {
    static void* operator new(size_t size) noexcept { return GlobalMemory.Alloc(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return GlobalMemory.Alloc(size); }
    static void operator delete(void* p) noexcept { GlobalMemory.Free(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { GlobalMemory.Free(p); }
};
