#pragma once
#include <cstdint>
#include <vector>

#include "Platform/Socket.h"
#include "support/Frames.h"

class CClient;

namespace support {

// The network client attached to one end of a socket pair; the other end (non-blocking) is the server.
class ServerEnd {
public:
    explicit ServerEnd(CClient& client);
    ~ServerEnd();
    ServerEnd(const ServerEnd&) = delete;
    ServerEnd& operator=(const ServerEnd&) = delete;

    bool Ok() const { return m_peer != Platform::kNoSocket; }
    // A new connection in place of the old one, as a later scene would open.
    bool Reconnect();
    // One enciphered frame, or raw bytes, to the client.
    bool Send(uint16_t type, const Fields& fields = Fields());
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // What the client has sent since the last call (requests travel in the clear).
    std::vector<uint8_t> Received();
    // The server goes away.
    void Close();
    // Receives until the client's buffer holds count bytes (they travel through the kernel); false when
    // they do not come within about two seconds.
    bool ClientHas(int count);
    // Waits (about two seconds at most) until the client's end is closed: reading gives the end of the
    // stream, after whatever the client still sent.
    bool ClientClosed();

private:
    CClient& m_client;
    Platform::SocketHandle m_peer = Platform::kNoSocket;
};

}  // namespace support
