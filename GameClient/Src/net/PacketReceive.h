// Cutting the frames that a server sent out of the network client's receive buffer: each complete
// frame (WORD size n, then n - 2 enciphered bytes) is deciphered into the scene's packet and handed
// to the scene. The login, character-selection and game scenes differ only in the handler they pass
// and in whether a frame leaves the buffer before or after it is handled.
#pragma once
#include <type_traits>
#include "net/Client.h"
#include "net/Packet.h"

enum FrameOrder {
    CONSUME_THEN_HANDLE,  // the frame leaves the receive buffer before its handler runs
    HANDLE_THEN_CONSUME,  // the frame leaves the receive buffer after its handler has run
};

enum FrameResult {
    FRAMES_WAITING,  // every complete frame was handled; an incomplete one may wait for more bytes
    FRAMES_LEFT,     // the handler asked to leave; later frames stay in the receive buffer
    FRAMES_REFUSED,  // a frame had an impossible size: logged, connection closed, buffer emptied
};

// Sizes a server can send: one to 640 whole blocks behind the size word.
constexpr int MIN_FRAME_SIZE = 18;
constexpr int MAX_FRAME_SIZE = CLIENT_BUFFER_SIZE;
constexpr bool IsValidFrameSize(int n) { return n >= MIN_FRAME_SIZE && n <= MAX_FRAME_SIZE && (n - 2) % 16 == 0; }

// Handles the message in the packet (read position 4); true leaves the loop.
using FrameHandler = bool (*)(void* context, Packet& packet);

// Takes every complete frame now in the client's receive buffer, in order. Call after CClient::Receive.
FrameResult ReceiveFrames(CClient& client, Packet& packet, FrameOrder order, FrameHandler handler, void* context);

// The same with any callable bool(Packet&), such as a lambda over the scene.
template <class Handle>
FrameResult ReceiveFrames(CClient& client, Packet& packet, FrameOrder order, Handle&& handle) {
    using H = std::remove_reference_t<Handle>;
    return ReceiveFrames(client, packet, order,
                         [](void* context, Packet& p) -> bool { return (*static_cast<H*>(context))(p); },
                         const_cast<void*>(static_cast<const void*>(&handle)));
}
