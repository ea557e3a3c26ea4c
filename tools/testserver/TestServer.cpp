/*
 * Runs a login and a game server on one background thread, with their state behind m_mutex. Run
 * polls the sockets with the mutex released, then takes it to accept, read, write, close and call
 * the timers. ReadFrom cuts the received bytes into requests, HandleRequest answers each through
 * the reply table and records it, and the answers wait in the connection's out buffer for a
 * writable pass. Other threads change state under the same mutex and call Wake where the poll has
 * to be rebuilt; the Wait methods sleep on m_changed, which every completed pass notifies.
 */
#include "TestServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Conversation.h"
#include "OpenSslAes.h"
#include "World.h"
#include "Platform/Socket.h"
#include "Settings.h"

namespace testserver {

const char* ServerName(ServerKind kind) { return kind == LOGIN ? "login" : "game"; }

Fields& Fields::Byte(uint8_t v) { return Raw(&v, 1); }
Fields& Fields::Word(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return Raw(b, 2);
}
Fields& Fields::Dword(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Raw(b, 4);
}
// A 16-bit length precedes the bytes and no terminator follows: "ab" becomes 02 00 61 62.
Fields& Fields::String(const std::string& bytes) {
    Word(static_cast<uint16_t>(bytes.size()));
    return Raw(bytes.data(), bytes.size());
}
Fields& Fields::Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
    return *this;
}

// After the first read that does not fit, each later one fails too, even if enough bytes are left,
// so a short request is not misread from the middle. The output is zeroed on failure, which lets
// the number readers below return it unchecked.
bool FieldReader::Take(void* out, size_t n) {
    if (!m_ok || Left() < n) {
        m_ok = false;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, m_bytes.data() + m_pos, n);
    m_pos += n;
    return true;
}
uint8_t FieldReader::Byte() {
    uint8_t b[1];
    Take(b, 1);
    return b[0];
}
uint16_t FieldReader::Word() {
    uint8_t b[2];
    Take(b, 2);
    return uint16_t(b[0] | (b[1] << 8));
}
uint32_t FieldReader::Dword() {
    uint8_t b[4];
    Take(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
std::string FieldReader::String() {
    uint16_t n = Word();
    std::string s(n, '\0');
    // If the length itself could not be read, n is 0 but the reader has already failed, so this
    // still gives an empty string. So does a length beyond the bytes left.
    if (!Take(s.data(), n)) return std::string();
    return s;
}

Key PacketKey() {
    constexpr Settings::Key16 k = Settings::PacketKey();
    Key key;
    std::memcpy(key.data(), k.bytes, key.size());
    return key;
}

// Frames a message as a two-byte size, which counts itself, and a body of type, fields and zero
// padding, enciphered in 16-byte blocks. Five field bytes make a body of 7, padded to 16, and a
// size of 18. An empty result means failure; SendRaw and QueueRaw then add nothing.
std::vector<uint8_t> EncodeFrame(uint16_t type, const std::vector<uint8_t>& fields, const Key& key) {
    std::vector<uint8_t> body{uint8_t(type), uint8_t(type >> 8)};
    body.insert(body.end(), fields.begin(), fields.end());
    body.resize((body.size() + 15) / 16 * 16, 0);
    const size_t n = body.size() + 2;
    if (n > 0xFFFF) {
        std::fprintf(stderr, "testserver: a message of %zu bytes does not fit a frame\n", n);
        return {};
    }
    std::vector<uint8_t> frame(n);
    frame[0] = uint8_t(n);
    frame[1] = uint8_t(n >> 8);
    if (!OpenSslEcb(true, key.data(), 128, body.data(), frame.data() + 2, body.size())) return {};
    return frame;
}

std::vector<uint8_t> EncodeFrame(uint16_t type, const Fields& fields, const Key& key) {
    return EncodeFrame(type, fields.Bytes(), key);
}

struct TestServer::Connection {
    Platform::SocketHandle socket = Platform::kNoSocket;
    int id = 0;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    // Lets out drain first, while closeNow gives up what is left in it.
    bool closeWhenSent = false;
    bool closeNow = false;
};

// One server's sockets, settings and records, shared under TestServer::m_mutex while the thread
// runs. Stop drops the listener and the connections only: replies, recorded requests and the
// counters carry over into the next Start.
struct TestServer::Server {
    ServerKind kind = LOGIN;
    Platform::SocketHandle listener = Platform::kNoSocket;
    int port = 0;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<uint8_t> pendingOut;  // queued while no connection is open
    std::map<uint16_t, ReplyFunction> replies;
    ConnectFunction onConnect;
    TimerFunction timer;
    std::chrono::steady_clock::time_point timerDue = std::chrono::steady_clock::time_point::max();
    bool silent = false;
    bool reading = true;
    int readChunk = 0;
    std::deque<Request> requests;
    int accepted = 0;
    uint64_t bytesReceived = 0;
};

// A short-lived handle made around a single callback. It refers to a connection that Run may soon
// delete, so a callback must not keep it. Its methods take no lock because the server's thread
// already holds m_mutex.
class TestServer::SessionImpl : public Session {
public:
    SessionImpl(Server& server, TestServer::Connection& connection, const Key& key)
        : m_server(server), m_connection(connection), m_key(key) {}
    ServerKind Kind() const override { return m_server.kind; }
    int Connection() const override { return m_connection.id; }
    void Send(uint16_t type, const Fields& fields) override { SendRaw(EncodeFrame(type, fields, m_key)); }
    void SendRaw(const std::vector<uint8_t>& bytes) override {
        m_connection.out.insert(m_connection.out.end(), bytes.begin(), bytes.end());
    }
    void Close() override { m_connection.closeWhenSent = true; }

private:
    Server& m_server;
    TestServer::Connection& m_connection;
    const Key& m_key;
};

// The world reaches back through Wake and Queue. Queue locks m_mutex, so the world must not call
// it from a reply or a timer, where the server's thread holds that mutex already.
TestServer::TestServer()
    : m_conversation(std::make_unique<Conversation>()),
      m_world(std::make_unique<World>([this] { Wake(); },
                                      [this](uint16_t type, const Fields& fields) { Queue(GAME, type, fields); })) {
    for (int i = 0; i < kServerKinds; ++i) {
        m_servers[i] = std::make_unique<Server>();
        m_servers[i]->kind = static_cast<ServerKind>(i);
    }
}

TestServer::~TestServer() { Stop(); }

bool TestServer::Start(const Options& options) {
    Stop();
    m_options = options;
    const int ports[kServerKinds] = {options.loginPort, options.gamePort};
    for (int i = 0; i < kServerKinds; ++i) {
        Server& s = *m_servers[i];
        s.listener = Platform::ListenTcp(options.address.c_str(), ports[i], &s.port, options.receiveBufferBytes);
        if (s.listener == Platform::kNoSocket) {
            Stop();
            return false;
        }
    }
    // Wake writes to m_wake[0] and Run polls m_wake[1]. The reading end must not block, or the
    // loop that drains it would hang once it is empty.
    if (!Platform::CreateSocketPair(m_wake) || !Platform::SetSocketNonBlocking(m_wake[1])) {
        Stop();
        return false;
    }
    if (options.defaultReplies) InstallDefaultReplies(*this);
    // Stop left this true; with it still set, Run would return at once.
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The thread is joined before a socket is closed, so nothing is closed under a running poll. Not
// to be called from a reply or a timer: the thread would lock its own mutex again.
void TestServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    Wake();
    if (m_thread.joinable()) m_thread.join();
    for (auto& server : m_servers) {
        Server& s = *server;
        for (auto& c : s.connections) Platform::CloseSocket(c->socket);
        s.connections.clear();
        Platform::CloseSocket(s.listener);
        s.listener = Platform::kNoSocket;
    }
    for (int& w : m_wake) {
        Platform::CloseSocket(w);
        w = Platform::kNoSocket;
    }
}

int TestServer::Port(ServerKind kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_servers[kind]->port;
}

void TestServer::Wake() {
    if (m_wake[0] != Platform::kNoSocket) {
        const uint8_t b = 1;
        Platform::SendSocket(m_wake[0], &b, 1);
    }
}

// Searches from the back, so with two open connections the newer one gets the queued messages. The
// caller holds m_mutex.
TestServer::Connection* TestServer::Current(Server& server) {
    for (auto it = server.connections.rbegin(); it != server.connections.rend(); ++it)
        if (!(*it)->closeNow && !(*it)->closeWhenSent) return it->get();
    return nullptr;
}

void TestServer::Queue(ServerKind kind, uint16_t type, const Fields& fields) {
    QueueRaw(kind, EncodeFrame(type, fields, m_options.key));
}

void TestServer::QueueRaw(ServerKind kind, const std::vector<uint8_t>& bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Server& s = *m_servers[kind];
        // With no open connection the bytes wait, and AcceptOn hands them to the next one to
        // arrive.
        std::vector<uint8_t>& out = Current(s) ? Current(s)->out : s.pendingOut;
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    Wake();
}

void TestServer::CloseConnection(ServerKind kind, bool afterSending) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Connection* c = Current(*m_servers[kind])) (afterSending ? c->closeWhenSent : c->closeNow) = true;
    }
    Wake();
}

// A silent server still accepts, reads and records requests, but runs no replies and writes
// nothing. Queued bytes stay queued and go out once silence is lifted, if the connection is still
// there.
void TestServer::SetSilent(ServerKind kind, bool silent) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_servers[kind]->silent = silent;
    }
    Wake();
}

void TestServer::SetReading(ServerKind kind, bool reading) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_servers[kind]->reading = reading;
    }
    Wake();
}

void TestServer::SetReadChunk(ServerKind kind, int bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_servers[kind]->readChunk = bytes;
}

void TestServer::SetReply(ServerKind kind, uint16_t requestType, ReplyFunction reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_servers[kind]->replies[requestType] = std::move(reply);
}

void TestServer::ClearReply(ServerKind kind, uint16_t requestType) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_servers[kind]->replies.erase(requestType);
}

ReplyFunction TestServer::GetReply(ServerKind kind, uint16_t requestType) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_servers[kind]->replies.find(requestType);
    return found == m_servers[kind]->replies.end() ? ReplyFunction() : found->second;
}

void TestServer::SetOnConnect(ServerKind kind, ConnectFunction onConnect) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_servers[kind]->onConnect = std::move(onConnect);
}

void TestServer::SetTimer(ServerKind kind, TimerFunction timer) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_servers[kind]->timer = std::move(timer);
        // Unset until the timer has run; the Wake below causes a pass of the running loop, which
        // calls it for the first time.
        m_servers[kind]->timerDue = std::chrono::steady_clock::time_point::max();
    }
    Wake();
}

// Runs in every pass of the loop, not only when a timer is due, so a timer must check for itself
// whether its time has come. It returns the milliseconds after which it wants another call at the
// latest, or a negative number to ask for none, and gets null when no connection is open.
void TestServer::RunTimers() {
    for (auto& server : m_servers) {
        Server& s = *server;
        if (!s.timer) continue;
        Connection* open = Current(s);
        int wait;
        if (open) {
            SessionImpl session(s, *open, m_options.key);
            wait = s.timer(&session);
        } else {
            wait = s.timer(nullptr);
        }
        s.timerDue = wait < 0 ? std::chrono::steady_clock::time_point::max()
                              : std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    }
}

// Until the earliest timer is due; -1 when none waits.
int TestServer::PollWait() const {
    auto due = std::chrono::steady_clock::time_point::max();
    for (const auto& server : m_servers) due = std::min(due, server->timerDue);
    if (due == std::chrono::steady_clock::time_point::max()) return -1;
    // Rounded up: with 0.4 ms left, a wait of 0 would make the loop spin until the timer is due,
    // where 1 sleeps past it.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count();
    // An overdue timer gives 0. A wait over a minute is cut to 60000 ms, which costs only an extra
    // pass.
    return static_cast<int>(std::clamp<int64_t>(left, 0, 60000));
}

bool TestServer::WaitRequest(ServerKind kind, Request* request, int waitMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Server& s = *m_servers[kind];
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !s.requests.empty(); }))
        return false;
    if (request) *request = std::move(s.requests.front());
    s.requests.pop_front();
    return true;
}

std::vector<Request> TestServer::TakeRequests(ServerKind kind) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Server& s = *m_servers[kind];
    std::vector<Request> all(std::make_move_iterator(s.requests.begin()), std::make_move_iterator(s.requests.end()));
    s.requests.clear();
    return all;
}

bool TestServer::WaitConnections(ServerKind kind, int count, int waitMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Server& s = *m_servers[kind];
    return m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return s.accepted >= count; });
}

bool TestServer::WaitNoConnection(ServerKind kind, int waitMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Server& s = *m_servers[kind];
    return m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return s.connections.empty(); });
}

int TestServer::AcceptedConnections(ServerKind kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_servers[kind]->accepted;
}

bool TestServer::HasConnection(ServerKind kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_servers[kind]->connections.empty();
}

uint64_t TestServer::BytesReceived(ServerKind kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_servers[kind]->bytesReceived;
}

void TestServer::AcceptOn(Server& server) {
    Platform::SocketHandle socket = Platform::AcceptSocket(server.listener, 0);
    if (socket == Platform::kNoSocket) return;
    Platform::SetSocketNonBlocking(socket);
    Platform::SetSocketNoDelay(socket);
    auto connection = std::make_unique<Connection>();
    connection->socket = socket;
    connection->id = ++server.accepted;
    if (server.onConnect) {
        SessionImpl session(server, *connection, m_options.key);
        server.onConnect(session);
    }
    // Behind what onConnect sent, so a client sees the greeting before messages queued while
    // nobody was connected.
    connection->out.insert(connection->out.end(), server.pendingOut.begin(), server.pendingOut.end());
    server.pendingOut.clear();
    server.connections.push_back(std::move(connection));
}

// One sequence runs over both servers, so login requests can be ordered against game requests. The
// request is recorded even without a reply or on a silent server, and is moved only after the
// reply has read it.
void TestServer::HandleRequest(Server& server, Connection& connection, Request request) {
    request.sequence = ++m_nextSequence;
    auto reply = server.replies.find(request.type);
    if (!server.silent && reply != server.replies.end()) {
        SessionImpl session(server, connection, m_options.key);
        reply->second(session, request);
    }
    server.requests.push_back(std::move(request));
}

void TestServer::ReadFrom(Server& server, Connection& connection) {
    uint8_t buffer[65536];
    int room = server.readChunk > 0 && server.readChunk < int(sizeof buffer) ? server.readChunk : int(sizeof buffer);
    int n = Platform::ReceiveSocket(connection.socket, buffer, room);
    if (n == Platform::kSocketWouldBlock) return;
    // 0 means the other side closed and a negative value an error. Would-block was sorted out
    // above, so an idle socket is not taken for a closed one.
    if (n <= 0) {
        connection.closeNow = true;
        return;
    }
    server.bytesReceived += static_cast<uint64_t>(n);
    connection.in.insert(connection.in.end(), buffer, buffer + n);
    // Counts the bytes of the frames handled, to be erased in one go. With 10 bytes in the buffer,
    // a frame of 6 is handled, the next of 8 has only 4 and waits, and 6 are erased.
    size_t used = 0;
    while (connection.in.size() - used >= 2) {
        const uint8_t* p = connection.in.data() + used;
        const uint16_t size = uint16_t(p[0] | (p[1] << 8));
        // The size counts itself and the type, so 4 is the least a frame can have. A size of 0
        // would never move used forward.
        if (size < 4) {
            std::fprintf(stderr, "testserver: %s request with size %u; closing\n", ServerName(server.kind), size);
            connection.closeNow = true;
            break;
        }
        if (connection.in.size() - used < size) break;
        Request request;
        request.connection = connection.id;
        request.size = size;
        request.type = uint16_t(p[2] | (p[3] << 8));
        request.fields.assign(p + 4, p + size);
        used += size;
        HandleRequest(server, connection, std::move(request));
    }
    connection.in.erase(connection.in.begin(), connection.in.begin() + static_cast<long>(used));
}

void TestServer::WriteTo(Connection& connection) {
    if (connection.out.empty()) return;
    int n = Platform::SendSocket(connection.socket, connection.out.data(), static_cast<int>(connection.out.size()));
    if (n > 0)
        connection.out.erase(connection.out.begin(), connection.out.begin() + n);
    else if (n == Platform::kSocketError)
        connection.closeNow = true;
}

// Connections are added and removed only on this thread, or in Stop after it has ended, so the
// pointers in owners stay valid while the mutex is released for the poll.
void TestServer::Run() {
    std::vector<Platform::SocketPoll> polls;
    std::vector<std::pair<Server*, Connection*>> owners;
    for (;;) {
        int wait;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop) return;
            wait = PollWait();
            polls.clear();
            owners.clear();
            polls.push_back({m_wake[1], true, false});
            owners.push_back({nullptr, nullptr});
            for (auto& server : m_servers) {
                polls.push_back({server->listener, true, false});
                owners.push_back({server.get(), nullptr});
                for (auto& c : server->connections) {
                    const bool write = !server->silent && !c->out.empty();
                    // A socket nobody waits on stays out of the poll, so a hang-up cannot spin it.
                    polls.push_back({server->reading || write ? c->socket : Platform::kNoSocket, server->reading, write});
                    owners.push_back({server.get(), c.get()});
                }
            }
        }
        if (Platform::PollSockets(polls.data(), polls.size(), wait) < 0) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (polls[0].readable) {
            uint8_t drain[256];
            while (Platform::ReceiveSocket(m_wake[1], drain, sizeof drain) > 0) {
            }
        }
        for (size_t i = 1; i < polls.size(); ++i) {
            auto [server, connection] = owners[i];
            if (!connection) {
                if (polls[i].readable) AcceptOn(*server);
                continue;
            }
            if (polls[i].readable && server->reading) ReadFrom(*server, *connection);
            if (polls[i].writable && !server->silent) WriteTo(*connection);
        }
        // Connections that are done close here, so a new pass never polls a closed socket.
        for (auto& server : m_servers) {
            auto& list = server->connections;
            for (auto it = list.begin(); it != list.end();) {
                Connection& c = **it;
                // A silent server never empties out, so waiting for that would keep the connection
                // open for as long as it stays silent.
                if (c.closeNow || (c.closeWhenSent && (c.out.empty() || server->silent))) {
                    Platform::CloseSocket(c.socket);
                    it = list.erase(it);
                } else {
                    ++it;
                }
            }
        }
        RunTimers();
        m_changed.notify_all();
    }
}

}  // namespace testserver
