// Waiting on a condition instead of sleeping for a guessed time.
#pragma once
#include <chrono>
#include <functional>

namespace support {

// Polls the condition (every couple of milliseconds) until it holds; false when the wait runs out first.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds wait = std::chrono::milliseconds(10000));

}  // namespace support
