// TCP sockets (IPv4): the client's connection and the test servers' listeners.
// Every call retries EINTR by itself; no call raises SIGPIPE.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

// How long a connect may wait for the peer before it fails (Linux alone would wait about 2 minutes).
constexpr int kConnectWaitMs = 20000;

// A new IPv4 stream socket, blocking; kNoSocket on failure.
SocketHandle CreateTcpSocket();
void CloseSocket(SocketHandle socket);

// A dotted IPv4 address is taken as it is; anything else is resolved by name and its first IPv4
// address used. The address is in network byte order. False when the name does not resolve.
bool ResolveIPv4(const char* host, uint32_t* address);

// Connects a blocking socket, waiting at most waitMs for the peer; the socket stays blocking.
bool ConnectSocket(SocketHandle socket, uint32_t address, int port, int waitMs = kConnectWaitMs);

bool SetSocketNonBlocking(SocketHandle socket);
// Send and receive buffer sizes of the socket.
bool SetSocketBufferSizes(SocketHandle socket, int bytes);
// Nagle off: the test servers' small replies go out at once.
bool SetSocketNoDelay(SocketHandle socket);

// Results of SendSocket/ReceiveSocket besides a byte count.
constexpr int kSocketWouldBlock = -2;  // nothing could be moved now (also an interrupted call)
constexpr int kSocketError = -1;

// Bytes taken (at least 1), kSocketWouldBlock or kSocketError.
int SendSocket(SocketHandle socket, const void* data, int length);
// Bytes received (at least 1), 0 when the peer closed, kSocketWouldBlock or kSocketError.
int ReceiveSocket(SocketHandle socket, void* buffer, int length);

// A listening socket on the given IPv4 address ("127.0.0.1"); port 0 picks a free one, which
// *boundPort receives. receiveBufferBytes > 0 sets the receive buffer that accepted sockets inherit.
SocketHandle ListenTcp(const char* address, int port, int* boundPort, int receiveBufferBytes = 0);
// The next connection, or kNoSocket when none came within waitMs (-1: wait for ever).
SocketHandle AcceptSocket(SocketHandle listener, int waitMs);

// A connected pair of local stream sockets (blocking), for tests and for waking a poll loop.
bool CreateSocketPair(SocketHandle pair[2]);

struct SocketPoll {
    SocketHandle socket = kNoSocket;
    bool wantRead = false;
    bool wantWrite = false;
    bool readable = false;  // also set on hang-up and error, so that a read reports them
    bool writable = false;
};
// Waits until one of the sockets is ready or waitMs passed (-1: for ever). Number ready, 0 on
// time-out, -1 on failure.
int PollSockets(SocketPoll* entries, size_t count, int waitMs);

}  // namespace Platform
