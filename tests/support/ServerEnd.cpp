/*
 * Plays the server over a socket pair: the client owns one end, m_peer is the other. The
 * constructor connects through Reconnect and reports nothing, so check Ok() first. Waits are
 * polling loops of at most 2000 rounds with sleeps of 1 ms.
 */
#include "support/ServerEnd.h"

#include "Platform/System.h"
#include "net/Client.h"

namespace support {

ServerEnd::ServerEnd(CClient& client) : m_client(client) { Reconnect(); }

ServerEnd::~ServerEnd() { Close(); }

bool ServerEnd::Reconnect() {
    // Leaves m_peer at kNoSocket, so Ok() is false if a step below fails.
    Close();
    Platform::SocketHandle pair[2];
    if (!Platform::CreateSocketPair(pair)) return false;
    if (!m_client.Attach(pair[0]) || !Platform::SetSocketNonBlocking(pair[1])) {
        Platform::CloseSocket(pair[1]);
        return false;
    }
    m_peer = pair[1];
    return true;
}

bool ServerEnd::Send(uint16_t type, const Fields& fields) { return SendRaw(ServerFrame(type, fields)); }

bool ServerEnd::SendRaw(const std::vector<uint8_t>& bytes) {
    if (!Ok() || bytes.empty()) return false;
    // A large write may go in parts while the client has not read yet.
    size_t done = 0;
    // Rounds that move bytes do not sleep; false after a timeout can mean that part was sent.
    for (int i = 0; i < 2000 && done < bytes.size(); ++i) {
        const int n = Platform::SendSocket(m_peer, bytes.data() + done, static_cast<int>(bytes.size() - done));
        if (n > 0) done += static_cast<size_t>(n);
        else if (n == Platform::kSocketWouldBlock) Platform::Sleep(1);
        else return false;
    }
    return done == bytes.size();
}

std::vector<uint8_t> ServerEnd::Received() {
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    // Does not wait: it stops at the first read without bytes, be it drained, ended or failed.
    for (int n; Ok() && (n = Platform::ReceiveSocket(m_peer, buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

void ServerEnd::Close() {
    if (Ok()) Platform::CloseSocket(m_peer);
    m_peer = Platform::kNoSocket;
}

bool ServerEnd::ClientHas(int count) {
    for (int i = 0; i < 2000 && m_client.GetRecvSize() < count; ++i) {
        m_client.Receive();
        if (m_client.GetRecvSize() < count) Platform::Sleep(1);
    }
    return m_client.GetRecvSize() >= count;
}

bool ServerEnd::ClientClosed() {
    uint8_t buffer[4096];
    for (int i = 0; i < 2000 && Ok(); ++i) {
        // Bytes still arriving are dropped here, so call Received() first if they matter.
        const int n = Platform::ReceiveSocket(m_peer, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n == Platform::kSocketWouldBlock) Platform::Sleep(1);
        else if (n < 0) return false;
    }
    return false;
}

}  // namespace support
