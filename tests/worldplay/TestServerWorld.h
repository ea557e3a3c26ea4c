// What the test server's world tests share: the town as the map maker wrote it, the town's options with
// or without monsters, and a game connection in the clear whose messages are deciphered here.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "Conversation.h"
#include "OpenSslAes.h"
#include "Packages/World/Zone.h"
#include "Platform/Socket.h"
#include "RecordingSession.h"
#include "ServerScript.h"
#include "World.h"
#include "net/GameProtocol.h"
#include "support/Folders.h"
#include "support/Wait.h"

namespace server_world_test {

using namespace std::chrono_literals;
using testserver::Fields;
using testserver::GAME;
using testserver::World;
using testserver::WorldOptions;
using Clock = std::chrono::steady_clock;
using worldplay::Bytes;
using worldplay::Expect;
using worldplay::RecordingSession;
using worldplay::Sent;
using worldplay::TownWorld;
using worldplay::TownZoneFile;
// The town as the map maker wrote it, read here on its own.
inline const world::Zone& Town() {
    static const world::Zone zone = [] {
        world::Zone z;
        std::string error;
        EXPECT_TRUE(z.Parse(support::ReadFile(TownZoneFile()), &error)) << error;
        return z;
    }();
    return zone;
}

inline bool TownGround(int x, int y) {
    return Town().OnGrid(x, y) && Town().IsWalkable(x, y, 0, false) && Town().StandingLayer(x, y, 0) == 0;
}

// The town's options, then the test's own.
inline void InTown(World& world, const std::function<void(WorldOptions&)>& more) {
    world.Change([&](WorldOptions& o) {
        o = TownWorld();
        more(o);
    });
}

// The town with three monsters and no walkers, then the test's own options.
inline void AmongMonsters(World& world, const std::function<void(WorldOptions&)>& more) {
    InTown(world, [&](WorldOptions& o) {
        o.walkers = 0;
        o.monsters = 3;
        more(o);
    });
}

inline int Far(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

// A game connection in the clear: requests framed as the client frames them, messages deciphered here.
class Wire {
public:
    explicit Wire(int port) : m_socket(Platform::CreateTcpSocket()) {
        uint32_t address = 0;
        m_ok = Platform::ResolveIPv4("127.0.0.1", &address) && Platform::ConnectSocket(m_socket, address, port);
    }
    ~Wire() { Platform::CloseSocket(m_socket); }
    bool Ok() const { return m_ok; }
    void Send(uint16_t type, const Bytes& fields = {}) {
        const size_t n = fields.size() + 4;
        Bytes frame{uint8_t(n), uint8_t(n >> 8), uint8_t(type), uint8_t(type >> 8)};
        frame.insert(frame.end(), fields.begin(), fields.end());
        ASSERT_EQ(Platform::SendSocket(m_socket, frame.data(), int(frame.size())), int(frame.size()));
    }
    // Messages until one of that type came (true) or the wait ran out.
    bool Until(uint16_t type, std::chrono::milliseconds wait = 30s) {
        return support::WaitFor(
            [&] {
                Take();
                return std::any_of(messages.begin(), messages.end(), [&](const Sent& s) { return s.type == type; });
            },
            wait);
    }
    // The messages that have come, into messages.
    void Take() {
        Platform::SocketPoll poll{m_socket, true, false};
        while (Platform::PollSockets(&poll, 1, 0) > 0 && poll.readable) {
            uint8_t buffer[4096];
            const int n = Platform::ReceiveSocket(m_socket, buffer, sizeof buffer);
            if (n <= 0) return;
            m_in.insert(m_in.end(), buffer, buffer + n);
        }
        const testserver::Key key = testserver::PacketKey();
        while (m_in.size() >= 2) {
            const size_t size = m_in[0] | (m_in[1] << 8);
            if (m_in.size() < size) return;
            ASSERT_EQ((size - 2) % 16, 0u);
            Bytes body(size - 2);
            ASSERT_TRUE(testserver::OpenSslEcb(false, key.data(), 128, m_in.data() + 2, body.data(), body.size()));
            messages.push_back({uint16_t(body[0] | (body[1] << 8)), Bytes(body.begin() + 2, body.end())});
            m_in.erase(m_in.begin(), m_in.begin() + long(size));
        }
    }
    std::vector<Sent> messages;

private:
    Platform::SocketHandle m_socket;
    bool m_ok = false;
    Bytes m_in;
};

// Fields padded with zeros to whole blocks, as a deciphered message holds them.
inline Bytes Padded(Bytes fields) {
    fields.resize((fields.size() + 2 + 15) / 16 * 16 - 2, 0);
    return fields;
}

}  // namespace server_world_test
