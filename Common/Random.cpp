/*
 * Steps one shared 32-bit linear congruential state without a lock, so all threads draw from a
 * single sequence.
 */
#include "Common/Random.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<uint32_t> g_dwRandomState{1};  // the C library's state before any srand
}

namespace Common {

void srand(unsigned seed) { g_dwRandomState.store(seed, std::memory_order_relaxed); }

int rand() {
    uint32_t state = g_dwRandomState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_dwRandomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    // The result is taken from the high bits: from seed 1 the state becomes 2745024, which gives
    // 41.
    return static_cast<int>((next >> 16) & 0x7fff);
}

}  // namespace Common
