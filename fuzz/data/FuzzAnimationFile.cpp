// The animation file decoder of the Graphics package; what it accepts encodes back to the same bytes.
#include <cstring>
#include "Packages/Graphics/AnimationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    AnimationData animation{};
    if (AnimationFile::Decode(bytes, &animation) && AnimationFile::Encode(animation) != bytes) __builtin_trap();
    return 0;
}
