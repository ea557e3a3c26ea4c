// A login server and a game server on loopback for tests: they read the client's plain requests
// and send framed messages enciphered with OpenSSL's AES-128 (ECB, zero padding to whole blocks),
// keyed with the installation's packet key. Replies are looked up in a table of request type ->
// reply function per server; tests queue messages, read the requests received, close, stay silent
// or send raw bytes. The built-in table answers the login and character requests from a conversation
// state (Conversation.h). One thread serves both servers; every call here is safe from any thread.
#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Protocol.h"

namespace testserver {

class Conversation;
class World;

enum ServerKind { LOGIN = 0, GAME = 1 };
constexpr int kServerKinds = 2;
const char* ServerName(ServerKind kind);  // "login", "game"

// The ports the client connects to.
constexpr int kDefaultLoginPort = LOGIN_SERVER_PORT;
constexpr int kDefaultGamePort = GAME_SERVER_PORT;

// The fields of a message, in order: B, W, D little-endian, S a WORD count then the bytes.
class Fields {
public:
    Fields& Byte(uint8_t v);
    Fields& Word(uint16_t v);
    Fields& Dword(uint32_t v);
    Fields& String(const std::string& bytes);
    Fields& Raw(const void* data, size_t size);
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads fields back; reading past the end gives 0 and clears Ok().
class FieldReader {
public:
    explicit FieldReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    uint8_t Byte();
    uint16_t Word();
    uint32_t Dword();
    std::string String();
    bool Ok() const { return m_ok; }
    size_t Left() const { return m_pos <= m_bytes.size() ? m_bytes.size() - m_pos : 0; }

private:
    bool Take(void* out, size_t n);
    const std::vector<uint8_t>& m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
};

using Key = std::array<uint8_t, 16>;
Key PacketKey();  // the installation's key (the build setting)

// A server frame: WORD n, then type and fields padded with zeros to whole 16-byte blocks and
// enciphered; n counts its own 2 bytes.
std::vector<uint8_t> EncodeFrame(uint16_t type, const std::vector<uint8_t>& fields, const Key& key);
std::vector<uint8_t> EncodeFrame(uint16_t type, const Fields& fields, const Key& key);

// A request as received (requests travel in the clear).
struct Request {
    int connection = 0;  // 1 for the server's first accepted connection, then 2, ...
    uint64_t sequence = 0;  // arrival order over both servers, from 1
    uint16_t size = 0;   // the size word, header included
    uint16_t type = 0;
    std::vector<uint8_t> fields;
    FieldReader Reader() const { return FieldReader(fields); }
};

// The connection a reply function answers on; valid only during the call.
class Session {
public:
    virtual ~Session() = default;
    virtual ServerKind Kind() const = 0;
    virtual int Connection() const = 0;
    virtual void Send(uint16_t type, const Fields& fields = Fields()) = 0;
    virtual void SendRaw(const std::vector<uint8_t>& bytes) = 0;
    // Closes once everything sent so far has gone out.
    virtual void Close() = 0;
};

using ReplyFunction = std::function<void(Session&, const Request&)>;
using ConnectFunction = std::function<void(Session&)>;
// Runs on the server's thread after every pass of its loop (a request, a connection, a queued message, a
// change) and when the time it asked for has come, with the server's open connection or null; gives the
// milliseconds until it wants to run again (< 0: not before the next pass).
using TimerFunction = std::function<int(Session* open)>;

class TestServer {
public:
    struct Options {
        // The IPv4 address both servers listen on; any of 127.0.0.0/8 is a loopback address of its own.
        std::string address = "127.0.0.1";
        int loginPort = 0;  // 0: a free port, see Port()
        int gamePort = 0;
        int receiveBufferBytes = 0;  // > 0: a small socket receive buffer, so the client's sends back up
        Key key = PacketKey();
        bool defaultReplies = true;  // install the built-in reply table (Replies.cpp)
    };

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Start(const Options& options);
    bool Start() { return Start(Options()); }
    void Stop();
    int Port(ServerKind kind) const;
    const Key& GetKey() const { return m_options.key; }

    // Sent on the server's open connection, or on the next one accepted when none is open.
    void Queue(ServerKind kind, uint16_t type, const Fields& fields = Fields());
    void QueueRaw(ServerKind kind, const std::vector<uint8_t>& bytes);
    // Closes the open connection once what was queued has gone out (at once with afterSending false).
    void CloseConnection(ServerKind kind, bool afterSending = true);
    // Silent: no replies, and queued bytes are held until it speaks again.
    void SetSilent(ServerKind kind, bool silent);
    // Not reading: requests stay in the socket, so the client's sending backs up.
    void SetReading(ServerKind kind, bool reading);
    // At most this many bytes read per pass (0: no limit), for a peer that reads slowly.
    void SetReadChunk(ServerKind kind, int bytes);

    // The reply table: the function runs for every request of that type (replacing any before).
    void SetReply(ServerKind kind, uint16_t requestType, ReplyFunction reply);
    void ClearReply(ServerKind kind, uint16_t requestType);
    // The entry for that type, empty when there is none.
    ReplyFunction GetReply(ServerKind kind, uint16_t requestType) const;
    // The state the built-in replies answer from; it lives as long as the server.
    Conversation& GetConversation() { return *m_conversation; }
    // The world the built-in game replies put an entered character into (World.h); off by default.
    World& GetWorld() { return *m_world; }
    // Runs on every accepted connection, before any queued bytes go out.
    void SetOnConnect(ServerKind kind, ConnectFunction onConnect);
    // One timer per server (an empty function removes it).
    void SetTimer(ServerKind kind, TimerFunction timer);

    // The next request not yet taken, in arrival order; false when none came within waitMs.
    bool WaitRequest(ServerKind kind, Request* request, int waitMs);
    std::vector<Request> TakeRequests(ServerKind kind);
    // Until count connections were accepted in all.
    bool WaitConnections(ServerKind kind, int count, int waitMs);
    // Until no connection of the server is open (the client closed it, or CloseConnection).
    bool WaitNoConnection(ServerKind kind, int waitMs);
    int AcceptedConnections(ServerKind kind) const;
    bool HasConnection(ServerKind kind) const;
    uint64_t BytesReceived(ServerKind kind) const;

private:
    struct Connection;
    struct Server;
    class SessionImpl;

    void Run();
    void Wake();
    void AcceptOn(Server& server);
    void ReadFrom(Server& server, Connection& connection);
    void WriteTo(Connection& connection);
    void HandleRequest(Server& server, Connection& connection, Request request);
    void RunTimers();
    int PollWait() const;
    Connection* Current(Server& server);

    Options m_options;
    std::unique_ptr<Conversation> m_conversation;
    std::unique_ptr<World> m_world;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unique_ptr<Server> m_servers[kServerKinds];
    int m_wake[2] = {-1, -1};
    bool m_bStop = false;
    std::thread m_thread;
    uint64_t m_nextSequence = 0;
};

// The built-in reply table: keep-alives are only recorded; the login, game-login, list, select, create
// and delete requests are answered from the server's conversation, and the game's world entry, map
// loaded and position reports by its world (with the world's timer).
void InstallDefaultReplies(TestServer& server);

}  // namespace testserver
