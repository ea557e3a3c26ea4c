// The client's one TCP connection, to the login server and later to a game server. It connects
// blocking (with a bounded wait), then works non-blocking: received bytes gather until the scene's
// network step cuts frames out of them, and bytes the socket does not take wait for a later flush.
#pragma once
#include "Common/GlobalMemory.h"
#include "net/Packet.h"
#include "Platform/Socket.h"
#include "Platform/WinTypes.h"

constexpr int CLIENT_BUFFER_SIZE = 10240;

class CClient : public CGlobalMemoryObject {
public:
    // Not connected. There is no socket layer to start here, so it never fails.
    CClient();
    virtual ~CClient();

    // Closes any stored socket first; a failed attempt closes its own socket at once. Only making the
    // socket, finding the host and connecting can fail: a socket option refused is logged and the
    // connection goes on.
    BOOL Connect(const char* host, int port);
    // Not connected afterwards; the counts stay as they are, but bytes still waiting to be sent are
    // overwritten, since they can no longer leave (Connect starts both buffers afresh).
    void Close();
    BOOL IsConnected() const { return m_bConnected; }

    // Sends at once when nothing is pending, else appends behind the pending bytes. A request while
    // closed is dropped; one that does not fit whole behind the pending bytes is logged and dropped.
    void Send(const void* pData, int nLength);
    void Send(const Packet& request) { Send(request.GetBuffer(), request.GetSize()); }
    // Sends the pending bytes once; the bytes that left are overwritten in the buffer.
    void Flush();
    // Receives once into the free room; 0 when not connected or the connection was lost (then closed).
    BOOL Receive();

    int GetRecvSize() const { return m_nRecvSize; }
    BYTE* GetRecvBuffer() { return m_btRecvBuffer; }
    int GetSendSize() const { return m_nSendSize; }
    // Tests: the whole send buffer, pending bytes first.
    const BYTE* GetSendBuffer() const { return m_btSendBuffer; }
    // Removes the first nSize received bytes.
    void Consume(int nSize);

    // Tests: a shorter bound for the connect wait.
    void SetConnectWait(int ms) { m_nConnectWaitMs = ms; }
    // Tests and fuzzing: takes over a connected socket as Connect would leave it.
    BOOL Attach(Platform::SocketHandle socket);

protected:
    // The socket options of Connect; tests make one refuse.
    virtual BOOL SetNonBlocking();
    virtual BOOL SetBufferSize(int nSize);

private:
    void Opened();

    BOOL m_bConnected;
    Platform::SocketHandle m_hSocket;
    BYTE m_btRecvBuffer[CLIENT_BUFFER_SIZE];
    int m_nRecvSize;
    BYTE m_btSendBuffer[CLIENT_BUFFER_SIZE];
    int m_nSendSize;
    int m_nConnectWaitMs;
};

extern CClient* g_pClient;
