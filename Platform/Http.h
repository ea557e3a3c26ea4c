// HTTP downloads.
#pragma once
#include <string>

namespace Platform {
// Filled in by the patch worker's layer.
}  // namespace Platform
