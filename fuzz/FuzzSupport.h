// Shared by the fuzzers over received frames: the log and enciphered input (the run folder is FuzzFolder's).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "net/PacketReceive.h"
#include "net/Rijndael.h"

namespace FuzzSupport {

// The error log lands in the run folder and would grow without end over a run.
inline void TrimLog() {
    static int runs = 0;
    if (++runs % 4096 == 0) std::filesystem::remove("errlog.txt");
}

// Enciphers the body of each well-formed leading frame, so the readers see the fuzzer's own plain fields.
inline std::vector<uint8_t> Encipher(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t pos = 0;
    while (pos + 2 <= bytes.size()) {
        const int n = bytes[pos] | (bytes[pos + 1] << 8);
        if (!IsValidFrameSize(n) || pos + n > bytes.size()) break;
        EncryptPacket(bytes.data() + pos + 2, bytes.data() + pos + 2, static_cast<unsigned>(n - 2));
        pos += static_cast<size_t>(n);
    }
    return bytes;
}

// The bytes "received" after the input's control byte (size >= 1): enciphered first when its bit 0 is set.
inline std::vector<uint8_t> Received(const uint8_t* data, size_t size) {
    return (data[0] & 1) ? Encipher(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
}

}  // namespace FuzzSupport
