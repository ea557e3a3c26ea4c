// TCP client sockets.
#pragma once
#include <cstddef>
#include <string>

namespace Platform {
// Filled in by the network layer.
}  // namespace Platform
