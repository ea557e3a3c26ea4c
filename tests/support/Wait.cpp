/*
 * Polls a condition against a steady-clock deadline, testing it before the clock, so one already
 * true passes with zero wait.
 */
#include "support/Wait.h"

#include <thread>

namespace support {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace support
