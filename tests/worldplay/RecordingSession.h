// The test server's world in the test process: a game connection that keeps what it is sent, the bytes
// of an expected message, requests made by hand and the town's world options.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "World.h"
#include "support/Folders.h"

namespace worldplay {

using Bytes = std::vector<uint8_t>;

// Little-endian pieces of an expected message.
struct Expect {
    Bytes bytes;
    Expect& B(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Expect& W(uint16_t v) { return B(uint8_t(v)).B(uint8_t(v >> 8)); }
    Expect& D(uint32_t v) { return W(uint16_t(v)).W(uint16_t(v >> 16)); }
    Expect& S(const std::string& s) {
        W(uint16_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

struct Sent {
    uint16_t type;
    Bytes fields;
    bool operator==(const Sent& o) const { return type == o.type && fields == o.fields; }
};

inline std::vector<uint16_t> TypesOf(const std::vector<Sent>& sent) {
    std::vector<uint16_t> out;
    for (const Sent& s : sent) out.push_back(s.type);
    return out;
}

inline void PrintTo(const Sent& m, std::ostream* out) { *out << m.type << " (" << m.fields.size() << " bytes)"; }

// The game connection as the world and the server's replies see it: what they send is kept.
class RecordingSession : public testserver::Session {
public:
    explicit RecordingSession(int connection = 1) : m_connection(connection) {}
    testserver::ServerKind Kind() const override { return testserver::GAME; }
    int Connection() const override { return m_connection; }
    void Send(uint16_t type, const testserver::Fields& fields) override { sent.push_back({type, fields.Bytes()}); }
    void SendRaw(const std::vector<uint8_t>&) override {}
    void Close() override {}

    std::vector<uint16_t> Types() const {
        std::vector<uint16_t> out;
        for (const Sent& s : sent) out.push_back(s.type);
        return out;
    }
    // Every message of that type, in order.
    std::vector<Sent> Of(uint16_t type) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.type == type) out.push_back(s);
        return out;
    }
    // Every message of those types, in order.
    std::vector<Sent> Among(const std::vector<uint16_t>& types) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (std::find(types.begin(), types.end(), s.type) != types.end()) out.push_back(s);
        return out;
    }
    // The first message's fields of that type; empty when none came.
    Bytes FirstOf(uint16_t type) const {
        for (const Sent& s : sent)
            if (s.type == type) return s.fields;
        return {};
    }

    std::vector<Sent> sent;

private:
    int m_connection;
};

// A request as the server reads it off the wire (connection 0 is none in particular).
inline testserver::Request RequestOf(uint16_t type, const Bytes& fields, int connection = 0) {
    testserver::Request r;
    r.connection = connection;
    r.type = type;
    r.size = uint16_t(fields.size() + 4);
    r.fields = fields;
    return r;
}

inline std::string TownZoneFile() { return support::StageFolder() + "/Map/land0001.map"; }

// The world on, in the installation's town.
inline testserver::WorldOptions TownWorld() {
    testserver::WorldOptions o;
    o.enabled = true;
    o.zoneFile = TownZoneFile();
    return o;
}
inline testserver::WorldOptions TownWorld(int walkers) {
    testserver::WorldOptions o = TownWorld();
    o.walkers = walkers;
    return o;
}

// Enters and answers the map-loaded request; when that was.
inline std::chrono::steady_clock::time_point EnterAndLoad(testserver::World& world, testserver::Session& session) {
    const auto start = std::chrono::steady_clock::now();
    world.OnEnterGame(session);
    world.OnMapLoaded(session, start);
    return start;
}

}  // namespace worldplay
