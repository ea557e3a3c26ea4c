/*
 * Walks the frames in the client's receive buffer: it checks the size word, waits until the frame
 * is whole, deciphers it into the packet and calls the handler.
 */
#include "net/PacketReceive.h"

#include <cstring>

#include "base/ErrLog.h"

namespace {
WORD FrameSize(const BYTE* buffer) {
    WORD n;
    std::memcpy(&n, buffer, sizeof n);
    return n;
}
}  // namespace

FrameResult ReceiveFrames(CClient& client, Packet& packet, FrameOrder order, FrameHandler handler, void* context) {
    // Two bytes hold only the size word, so a frame needs more.
    while (client.GetRecvSize() > 2) {
        const int nSize = FrameSize(client.GetRecvBuffer());
        if (!IsValidFrameSize(nSize)) {
            // Such a frame would never leave the buffer whole, or would decipher bytes behind it.
            WriteErrLog("Frame size %d refused: connection closed", nSize);
            client.Close();
            client.Consume(client.GetRecvSize());
            return FRAMES_REFUSED;
        }
        if (nSize > client.GetRecvSize()) break;
        packet.TakeFrame(client.GetRecvBuffer(), nSize);
        if (order == CONSUME_THEN_HANDLE) client.Consume(nSize);
        const bool leave = handler(context, packet);
        if (order == HANDLE_THEN_CONSUME) client.Consume(nSize);
        // Tested after both Consume calls, so the handled frame is gone in either order and is not
        // met again on the next call.
        if (leave) return FRAMES_LEFT;
    }
    return FRAMES_WAITING;
}
