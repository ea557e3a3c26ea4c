/*
 * Wraps the POSIX socket calls as small functions over a bare descriptor, turning failures into
 * kNoSocket, false or a negative result. A client resolves a host, creates a socket and connects
 * it; a server listens and then accepts. The waits of connecting, accepting and polling go through
 * PollRetrying, which keeps one time limit across signals. No state is kept between calls, so the
 * caller owns each returned descriptor and hands it to CloseSocket.
 */
#include "Platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace Platform {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, at least 0; -1 stays "for ever".
int RemainingMs(int waitMs, Clock::time_point start) {
    if (waitMs < 0) return -1;
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // With waitMs 500 and 180 ms spent, 320 remain. The cast cannot overflow, since the result is
    // no larger than waitMs.
    return spent >= waitMs ? 0 : static_cast<int>(waitMs - spent);
}

// poll() that goes on after a signal with the time that is left.
int PollRetrying(pollfd* fds, nfds_t count, int waitMs) {
    // Taken once, outside the loop: a start renewed after each signal would let frequent signals
    // stretch the wait without end.
    const auto start = Clock::now();
    for (;;) {
        int ready = ::poll(fds, count, RemainingMs(waitMs, start));
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

sockaddr_in MakeAddress(uint32_t address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // The address is already in network byte order, as ResolveIPv4 gives it; the port alone needs
    // htons.
    sa.sin_addr.s_addr = address;
    return sa;
}

}  // namespace

SocketHandle CreateTcpSocket() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? kNoSocket : s;
}

void CloseSocket(SocketHandle socket) {
    // close() is not retried on EINTR: the descriptor is gone either way on Linux.
    if (socket >= 0) ::close(socket);
}

bool ResolveIPv4(const char* host, uint32_t* address) {
    if (!host || !address) return false;
    in_addr dotted{};
    // A dotted address is settled here without a name lookup.
    if (::inet_pton(AF_INET, host, &dotted) == 1) {
        *address = dotted.s_addr;
        return true;
    }
    addrinfo hints{};
    // Restricting the answer to AF_INET is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

bool ConnectSocket(SocketHandle socket, uint32_t address, int port, int waitMs) {
    if (socket < 0) return false;
    // The flags are kept so that the socket's original mode can be put back after the bounded
    // wait.
    int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    sockaddr_in sa = MakeAddress(address, port);
    bool connected = false;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        // The connection goes on in the background; wait for it with a bound.
        pollfd pfd{socket, POLLOUT, 0};
        // POLLOUT readiness means the attempt has ended, not that it succeeded: a refused
        // connection wakes the poll too. SO_ERROR tells the two apart. A time-out gives 0 and
        // leaves connected false.
        if (PollRetrying(&pfd, 1, waitMs) == 1) {
            int error = 0;
            socklen_t len = sizeof error;
            connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
    }
    // Reached on failure as well, so the socket's mode is restored either way.
    if (::fcntl(socket, F_SETFL, flags) < 0) return false;
    return connected;
}

bool SetSocketNonBlocking(SocketHandle socket) {
    int flags = ::fcntl(socket, F_GETFL);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SetSocketBufferSizes(SocketHandle socket, int bytes) {
    return ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0 &&
           ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool SetSocketNoDelay(SocketHandle socket) {
    int on = 1;
    return ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

int SendSocket(SocketHandle socket, const void* data, int length) {
    if (socket < 0 || length < 0) return kSocketError;
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // could end the process.
    ssize_t n = ::send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    // Zero bytes sent counts as would-block, so a caller adding up results sees progress only in
    // positive numbers.
    if (n >= 0) return n == 0 ? kSocketWouldBlock : static_cast<int>(n);
    return IsWouldBlock(errno) ? kSocketWouldBlock : kSocketError;
}

int ReceiveSocket(SocketHandle socket, void* buffer, int length) {
    // A length of 0 is refused because recv would then return 0, which callers read as the peer
    // having closed.
    if (socket < 0 || length <= 0) return kSocketError;
    ssize_t n = ::recv(socket, buffer, static_cast<size_t>(length), 0);
    if (n >= 0) return static_cast<int>(n);
    return IsWouldBlock(errno) ? kSocketWouldBlock : kSocketError;
}

SocketHandle ListenTcp(const char* address, int port, int* boundPort, int receiveBufferBytes) {
    uint32_t ip = 0;
    if (!ResolveIPv4(address ? address : "127.0.0.1", &ip)) return kNoSocket;
    SocketHandle s = CreateTcpSocket();
    if (s < 0) return kNoSocket;
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listen, because accepted sockets inherit the size and TCP settles its window
    // scaling during the handshake.
    if (receiveBufferBytes > 0)
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in sa = MakeAddress(ip, port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, 16) != 0) {
        CloseSocket(s);
        return kNoSocket;
    }
    // For port 0 the system chose the number at bind, so it has to be read back from the socket.
    if (boundPort) {
        socklen_t len = sizeof sa;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
        *boundPort = ntohs(sa.sin_port);
    }
    return s;
}

SocketHandle AcceptSocket(SocketHandle listener, int waitMs) {
    pollfd pfd{listener, POLLIN, 0};
    if (PollRetrying(&pfd, 1, waitMs) != 1) return kNoSocket;
    for (;;) {
        int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (s >= 0) return s;
        if (errno != EINTR) return kNoSocket;
    }
}

bool CreateSocketPair(SocketHandle pair[2]) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    pair[0] = fds[0];
    pair[1] = fds[1];
    return true;
}

int PollSockets(SocketPoll* entries, size_t count, int waitMs) {
    std::vector<pollfd> fds(count);
    for (size_t i = 0; i < count; ++i) {
        // poll skips a negative descriptor and reports nothing for it, so an entry left at
        // kNoSocket is harmless and comes out not ready.
        fds[i].fd = entries[i].socket;
        fds[i].events = static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
    }
    int ready = PollRetrying(fds.data(), fds.size(), waitMs);
    for (size_t i = 0; i < count; ++i) {
        // On a time-out or failure the results of an earlier call are cleared rather than left
        // standing.
        short r = ready > 0 ? fds[i].revents : 0;
        entries[i].readable = (r & (POLLIN | POLLHUP | POLLERR)) != 0;
        entries[i].writable = (r & POLLOUT) != 0;
    }
    return ready;
}

}  // namespace Platform
