/*
 * Puts a header before each malloc block, so Free finds size and mark from the pointer alone.
 * Alloc counts a block only once malloc has succeeded, and Free takes the same size off again.
 * Relaxed atomics keep each counter exact, but not the two in step.
 */
#include "Common/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>

#include "Common/PackageLog.h"

namespace {

// Each block carries its size (for the byte count) and a mark that catches foreign or doubled frees.
struct alignas(std::max_align_t) BlockHeader {
    size_t size;
    uint64_t mark;
};
constexpr uint64_t kLiveMark = 0x564d454d4c495645ull;
constexpr uint64_t kFreedMark = 0x564d454d46524545ull;

}  // namespace

constinit MemoryMgr GlobalMemory;

bool MemoryMgr::MayAllocate() {
    long left = m_nFailAfter.load(std::memory_order_relaxed);
    // A failed exchange reloads left, so racing threads cannot share a permit: after
    // SetFailAfter(2) two calls pass, then 0 stays and refuses the rest.
    while (left >= 0) {
        if (left == 0) return false;
        if (m_nFailAfter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
    }
    return true;
}

void* MemoryMgr::Alloc(size_t size) {
    // A larger size would wrap the sum passed to malloc and yield a tiny block.
    if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    if (!MayAllocate()) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    header->mark = kLiveMark;
    m_nLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    m_nLiveBytes.fetch_add(size, std::memory_order_relaxed);
    // The header's alignas pads its size to a multiple of that alignment, so the caller's pointer
    // stays aligned too.
    return header + 1;
}

void MemoryMgr::Free(void* block) {
    if (!block) return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->mark != kLiveMark) {
        WritePackageLog("Common: MemoryMgr::Free of a block that is not live");
        return;
    }
    header->mark = kFreedMark;
    m_nLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    m_nLiveBytes.fetch_sub(header->size, std::memory_order_relaxed);
    std::free(header);
}
