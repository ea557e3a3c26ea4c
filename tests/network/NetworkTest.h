// Shared pieces of the network tests: a private current folder for "errlog.txt", and a client of the
// test's own attached to one end of a local socket pair so that tests write "received" bytes themselves.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/Packet.h"
#include "support/ClientFixture.h"
#include "support/Folders.h"

// Each test runs in a fresh current folder, where the error log lands.
class NetworkTest : public ::testing::Test {
protected:
    std::string ErrLog() const { return m_folder.ErrLog(); }
    int ErrLogLines() const {
        const std::string log = ErrLog();
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

private:
    support::WorkFolder m_folder{"vd-network"};
};

// A client whose connection is one end of a socket pair; Deliver() writes to the other end.
class PairedClient {
public:
    CClient& Client() { return m_client; }
    bool Deliver(const std::vector<uint8_t>& bytes) { return m_end.SendRaw(bytes); }
    // Delivers and receives until the client holds all of them.
    bool DeliverAndReceive(const std::vector<uint8_t>& bytes) {
        const int want = m_client.GetRecvSize() + static_cast<int>(bytes.size());
        return m_end.SendRaw(bytes) && m_end.ClientHas(want) && m_client.GetRecvSize() == want;
    }

private:
    CClient m_client;
    support::ServerEnd m_end{m_client};
};

inline std::vector<uint8_t> Bytes(const Packet& packet) {
    return std::vector<uint8_t>(packet.GetBuffer(), packet.GetBuffer() + packet.GetSize());
}
