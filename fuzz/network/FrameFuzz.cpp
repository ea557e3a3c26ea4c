// Frame reception and the packet readers over arbitrary received bytes.
//
// Input: one control byte, then the bytes "received" from a server. Control bit 0 enciphers each
// well-formed frame's body first, so that the readers see the fuzzer's own plain fields; bit 1 picks
// the consume order; bits 2-7 give the receive chunk length. Each handled message is read with a
// mix of every reader that its own bytes choose.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/Packet.h"
#include "net/PacketReceive.h"
#include "Platform/Socket.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool ReadAll(Packet& packet) {
    BYTE op = 0;
    for (int steps = 0; steps < 64 && packet.GetReadPos() < packet.GetSize() + 8; ++steps) {
        packet.ReadByte(op);
        switch (op % 6) {
            case 0: { WORD w; packet.ReadWord(w); break; }
            case 1: { DWORD d; packet.ReadDword(d); break; }
            case 2: { char small[8]; packet.ReadString(small); break; }
            case 3: { char big[300]; packet.ReadString(big, sizeof big); break; }
            case 4: { std::string s; packet.ReadString(s); break; }
            default: { char one[1]; packet.ReadString(one, 1); break; }
        }
    }
    return op == 0xFF;  // now and then leave the loop early
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-network-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::TrimLog();
    if (size < 1) return 0;
    const uint8_t control = data[0];
    const std::vector<uint8_t> bytes = FuzzSupport::Received(data, size);
    const FrameOrder order = (control & 2) ? CONSUME_THEN_HANDLE : HANDLE_THEN_CONSUME;
    const size_t chunk = 1 + (control >> 2) * 97u;

    Platform::SocketHandle pair[2];
    if (!Platform::CreateSocketPair(pair)) return 0;
    static Packet packet;
    CClient client;
    client.Attach(pair[0]);
    for (size_t pos = 0; pos < bytes.size() && client.IsConnected();) {
        const size_t n = std::min(chunk, bytes.size() - pos);
        if (Platform::SendSocket(pair[1], bytes.data() + pos, static_cast<int>(n)) <= 0) break;
        pos += n;
        while (client.Receive() && client.GetRecvSize() > 0) {
            const int before = client.GetRecvSize();
            ReceiveFrames(client, packet, order, [](Packet& p) { return ReadAll(p); });
            if (client.GetRecvSize() == before) break;  // an incomplete frame waits for more
        }
    }
    Platform::CloseSocket(pair[1]);
    return 0;
}
