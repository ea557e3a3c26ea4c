/*
 * Builds server frames with the test server's key and feeds them to a client packet.
 * TakeServerFrame takes a filler frame first and the wanted one second, so known bytes lie behind
 * the message.
 */
#include "support/Frames.h"

#include <map>

#include "net/Packet.h"
#include "net/PacketReceive.h"

namespace support {

std::vector<uint8_t> ServerFrame(uint16_t type, const Fields& fields) {
    return testserver::EncodeFrame(type, fields, testserver::PacketKey());
}

std::vector<uint8_t> ServerFrame(uint16_t type, const std::vector<uint8_t>& fields) {
    return testserver::EncodeFrame(type, fields, testserver::PacketKey());
}

void TakeServerFrame(Packet& packet, uint16_t type, const std::vector<uint8_t>& fields, uint8_t earlier) {
    // Filler frames are kept by their byte, so each is enciphered once.
    static std::map<uint8_t, std::vector<uint8_t>> earlierFrames;
    std::vector<uint8_t>& before = earlierFrames[earlier];
    if (before.empty()) {
        // Type and fields fill every block of the largest frame.
        const size_t fieldBytes = static_cast<size_t>(MAX_FRAME_SIZE - 2 - 2);
        // The type repeats the byte too: 0xA5 gives 0xA5A5.
        before = ServerFrame(static_cast<uint16_t>(earlier | earlier << 8), std::vector<uint8_t>(fieldBytes, earlier));
    }
    packet.TakeFrame(before.data(), static_cast<int>(before.size()));
    const std::vector<uint8_t> frame = ServerFrame(type, fields);
    packet.TakeFrame(frame.data(), static_cast<int>(frame.size()));
}

}  // namespace support
