/*
 * Owns one socket and a byte queue for each direction, both kept with their valid bytes at the
 * front and a count behind them. Connect or Attach provides the socket, and Opened then empties
 * the queues. Send tries the socket directly and queues what it did not take, which later Flush
 * calls drain. Receive appends to the other queue, and Consume drops from its front what the
 * caller has used.
 */
#include "net/Client.h"

#include <cstring>

#include "base/ErrLog.h"

CClient* g_pClient = nullptr;

namespace {
constexpr int kSocketBufferSize = 65536;
// "Receive error: beyond the range that can be received."
constexpr char kRecvBufferFull[] =
    "Receive \xbf\xa1\xb7\xaf : \xb9\xde\xc0\xbb\xbc\xf6 \xc0\xd6\xb4\xc2 \xb9\xfc\xc0\xa7\xb8\xa6 \xb3\xd1\xbe\xee "
    "\xbc\xb9\xbd\xc0\xb4\xcf\xb4\xd9.";
// The connection works on without the option, as the system gives it.
constexpr char kNonBlockingRefused[] = "Socket option refused: non-blocking mode";
constexpr char kBufferSizeRefused[] = "Socket option refused: buffer size %d";
}  // namespace

CClient::CClient()
    : m_bConnected(0), m_hSocket(Platform::kNoSocket), m_btRecvBuffer{}, m_nRecvSize(0), m_btSendBuffer{},
      m_nSendSize(0), m_nConnectWaitMs(Platform::kConnectWaitMs) {}

CClient::~CClient() { Close(); }

BOOL CClient::Connect(const char* host, int port) {
    Close();
    m_hSocket = Platform::CreateTcpSocket();
    if (m_hSocket == Platform::kNoSocket) return 0;
    uint32_t address = 0;
    if (!Platform::ResolveIPv4(host, &address) ||
        !Platform::ConnectSocket(m_hSocket, address, port, m_nConnectWaitMs)) {
        Close();
        return 0;
    }
    if (!SetNonBlocking()) WriteErrLog("%s", kNonBlockingRefused);
    if (!SetBufferSize(kSocketBufferSize)) WriteErrLog(kBufferSizeRefused, kSocketBufferSize);
    Opened();
    return 1;
}

// Takes ownership even on failure: a socket that refuses non-blocking mode is closed here, whereas
// Connect only logs that refusal.
BOOL CClient::Attach(Platform::SocketHandle socket) {
    Close();
    m_hSocket = socket;
    if (m_hSocket == Platform::kNoSocket || !SetNonBlocking()) {
        Close();
        return 0;
    }
    Opened();
    return 1;
}

// The counts restart here and not in Close, so bytes received before a connection was lost can
// still be read and consumed.
void CClient::Opened() {
    m_bConnected = 1;
    m_nRecvSize = 0;
    m_nSendSize = 0;
}

BOOL CClient::SetNonBlocking() { return Platform::SetSocketNonBlocking(m_hSocket) ? 1 : 0; }

BOOL CClient::SetBufferSize(int nSize) { return Platform::SetSocketBufferSizes(m_hSocket, nSize) ? 1 : 0; }

void CClient::Close() {
    m_bConnected = 0;
    ClearSecret(m_btSendBuffer, sizeof m_btSendBuffer);
    if (m_hSocket != Platform::kNoSocket) {
        Platform::CloseSocket(m_hSocket);
        m_hSocket = Platform::kNoSocket;
    }
}

void CClient::Send(const void* pData, int nLength) {
    LOG_ASSERT(pData);
    if (!pData || nLength <= 0 || !m_bConnected) return;
    // Whole requests only: one that cannot wait whole behind the pending bytes never starts.
    LOG_ASSERT(m_nSendSize + nLength <= CLIENT_BUFFER_SIZE);
    if (m_nSendSize + nLength > CLIENT_BUFFER_SIZE) return;
    const BYTE* data = static_cast<const BYTE*>(pData);
    // While older bytes wait, new ones must queue behind them, or the stream would leave out of
    // order.
    if (m_nSendSize > 0) {
        std::memcpy(m_btSendBuffer + m_nSendSize, data, static_cast<size_t>(nLength));
        m_nSendSize += nLength;
        return;
    }
    int sent = Platform::SendSocket(m_hSocket, data, nLength);
    if (sent < 0) sent = 0;  // a failed send keeps the connection and the request
    // After a partial send only the tail is kept: if 40 of 100 bytes left, the last 60 start the
    // queue.
    if (sent < nLength) {
        std::memcpy(m_btSendBuffer, data + sent, static_cast<size_t>(nLength - sent));
        m_nSendSize = nLength - sent;
    }
}

void CClient::Flush() {
    if (m_nSendSize <= 0) {
        m_nSendSize = 0;
        return;
    }
    // Close leaves the pending count standing, so a count above zero does not prove there is a
    // socket.
    if (m_hSocket == Platform::kNoSocket) return;
    int sent = Platform::SendSocket(m_hSocket, m_btSendBuffer, m_nSendSize);
    if (sent <= 0) return;
    m_nSendSize -= sent;
    // The ranges may overlap, hence memmove. With 100 pending and 30 sent, 70 bytes move to the
    // front and bytes 70 to 99 are then wiped.
    std::memmove(m_btSendBuffer, m_btSendBuffer + sent, static_cast<size_t>(m_nSendSize));
    // A request that held a password leaves no copy behind it.
    ClearSecret(m_btSendBuffer + m_nSendSize, static_cast<size_t>(sent));
}

BOOL CClient::Receive() {
    if (!m_bConnected) return 0;
    const int room = CLIENT_BUFFER_SIZE - m_nRecvSize;
    // A full buffer keeps the connection and returns 1; reading resumes once Consume has made
    // room.
    if (room <= 0) {
        WriteErrLog("%s", kRecvBufferFull);
        return 1;
    }
    int received = Platform::ReceiveSocket(m_hSocket, m_btRecvBuffer + m_nRecvSize, room);
    if (received > 0) {
        m_nRecvSize += received;
    } else if (received != Platform::kSocketWouldBlock) {
        // 0: the peer closed; anything else: the connection failed.
        Close();
        return 0;
    }
    return 1;
}

void CClient::Consume(int nSize) {
    LOG_ASSERT(nSize <= m_nRecvSize);
    if (nSize > m_nRecvSize) nSize = m_nRecvSize;
    if (nSize <= 0) return;
    m_nRecvSize -= nSize;
    std::memmove(m_btRecvBuffer, m_btRecvBuffer + nSize, static_cast<size_t>(m_nRecvSize));
}
