// Messages of the servers for client tests: the fields builder, the frame a server sends (enciphered
// by the test server's OpenSSL AES with the installation's key), and the row of a handler table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "TestServer.h"

class Packet;

namespace support {

// Fields().Byte(1).Word(2).Dword(3).String("name"): B, W, D little-endian, S a WORD count then the bytes.
using Fields = testserver::Fields;

// One server frame: WORD size, then the type and the fields padded to whole blocks and enciphered.
std::vector<uint8_t> ServerFrame(uint16_t type, const Fields& fields = Fields());
std::vector<uint8_t> ServerFrame(uint16_t type, const std::vector<uint8_t>& fields);

// The byte an earlier message leaves in every place of the packet behind the frames a test takes.
constexpr uint8_t EARLIER_MESSAGE_BYTE = 0xA5;

// A receive loop's work on one frame from the server: deciphered into the packet behind an earlier
// message of the largest size whose fields were all `earlier` bytes, so that a reader running past the
// frame meets what a real client's packet holds there. Read position 4.
void TakeServerFrame(Packet& packet, uint16_t type, const std::vector<uint8_t>& fields,
                     uint8_t earlier = EARLIER_MESSAGE_BYTE);

// A message from the server and the calls its handler makes, in order:
//   {SC_HP, Fields().Dword(120).Dword(200), {"SetProgress(PRG_HP,200,120,0,0)"}}
struct HandlerCase {
    uint16_t type;
    Fields fields;
    std::vector<std::string> calls;
};

}  // namespace support
