// Every reader of the game's messages over arbitrary fields, through the table of readers by type.
//
// Input: one byte that picks the table's row (its index modulo the table's size), then the message's
// fields as they stand behind the type once a frame is deciphered.
#include <cstdint>
#include <iterator>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include "net/Packet.h"
#include "tests/support/GameReaders.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-game-messages-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::TrimLog();
    if (size < 1) return 0;
    const support::GameReader& row = support::GAME_READERS[data[0] % std::size(support::GAME_READERS)];
    if (!row.read) return 0;
    std::vector<uint8_t> body{static_cast<uint8_t>(row.type & 0xFF), static_cast<uint8_t>(row.type >> 8)};
    body.insert(body.end(), data + 1, data + size);
    static Packet s_packet;
    s_packet.TakeMessage(body.data(), static_cast<int>(body.size()));
    row.read(s_packet);
    return 0;
}
