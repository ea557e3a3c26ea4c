#include "support/Frames.h"

namespace support {

std::vector<uint8_t> ServerFrame(uint16_t type, const Fields& fields) {
    return testserver::EncodeFrame(type, fields, testserver::PacketKey());
}

std::vector<uint8_t> ServerFrame(uint16_t type, const std::vector<uint8_t>& fields) {
    return testserver::EncodeFrame(type, fields, testserver::PacketKey());
}

}  // namespace support
