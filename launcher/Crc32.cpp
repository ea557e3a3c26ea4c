#include <zlib.h>
#include "launcher/UdtFormat.h"

namespace Udt {

// zlib's CRC-32 is the same reflected CRC (0xEDB88320), computed several bytes at a time.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
    return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

}  // namespace Udt
