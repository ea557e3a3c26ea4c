// The shared memory manager. The client's scene, network-client, creature, action, motion-table, mount
// and weapon-trace-table objects come from it; it counts live blocks so that tests can see leaks.
#pragma once
#include <atomic>
#include <cstddef>
#include <new>

class MemoryMgr {
public:
    constexpr MemoryMgr() = default;
    MemoryMgr(const MemoryMgr&) = delete;
    MemoryMgr& operator=(const MemoryMgr&) = delete;

    // A block of at least size bytes (aligned for any type), or null when refused. Any thread.
    void* Alloc(size_t size);
    // Gives back a block of this manager; null is ignored.
    void Free(void* block);

    size_t GetLiveBlocks() const { return m_nLiveBlocks.load(std::memory_order_relaxed); }
    size_t GetLiveBytes() const { return m_nLiveBytes.load(std::memory_order_relaxed); }
    // Tests: refuse every allocation after the next n succeed (-1: never refuse).
    void SetFailAfter(long n) { m_nFailAfter.store(n, std::memory_order_relaxed); }

private:
    bool MayAllocate();

    std::atomic<size_t> m_nLiveBlocks{0};
    std::atomic<size_t> m_nLiveBytes{0};
    std::atomic<long> m_nFailAfter{-1};
};

// Constant-initialised, so usable from any static constructor or destructor.
extern MemoryMgr GlobalMemory;

// Base for classes whose objects live in GlobalMemory: `new` returns null when GlobalMemory refuses,
// and the constructor then does not run.
struct CGlobalMemoryObject {
    static void* operator new(size_t size) noexcept { return GlobalMemory.Alloc(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return GlobalMemory.Alloc(size); }
    static void operator delete(void* p) noexcept { GlobalMemory.Free(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { GlobalMemory.Free(p); }
};
