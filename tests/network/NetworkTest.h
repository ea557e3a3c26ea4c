// Shared pieces of the network tests: a temporary current folder for "errlog.txt", and a client
// attached to one end of a local socket pair so that tests write "received" bytes themselves.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/Packet.h"
#include "Platform/Socket.h"

// Each test runs in a fresh current folder, where the error log lands.
class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vd-network-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
        std::filesystem::remove_all(m_folder, error);
    }
    std::string ErrLog() const {
        std::ifstream in(m_folder / "errlog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int ErrLogLines() const {
        std::string log = ErrLog();
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

private:
    std::filesystem::path m_folder, m_previous;
};

// A client whose connection is one end of a socket pair; Deliver() writes to the other end.
class PairedClient {
public:
    PairedClient() {
        Platform::SocketHandle pair[2];
        if (Platform::CreateSocketPair(pair)) {
            m_peer = pair[1];
            m_client.Attach(pair[0]);
        }
    }
    ~PairedClient() { Platform::CloseSocket(m_peer); }
    CClient& Client() { return m_client; }
    bool Deliver(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            int n = Platform::SendSocket(m_peer, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Delivers and receives until the client holds all of them (or its buffer is full).
    bool DeliverAndReceive(const std::vector<uint8_t>& bytes) {
        const int want = m_client.GetRecvSize() + static_cast<int>(bytes.size());
        if (!Deliver(bytes)) return false;
        for (int i = 0; i < 1000 && m_client.GetRecvSize() < want && m_client.GetRecvSize() < CLIENT_BUFFER_SIZE; ++i)
            if (!m_client.Receive()) return false;
        return m_client.GetRecvSize() == want;
    }
    void ClosePeer() {
        Platform::CloseSocket(m_peer);
        m_peer = Platform::kNoSocket;
    }

private:
    CClient m_client;
    Platform::SocketHandle m_peer = Platform::kNoSocket;
};

inline std::vector<uint8_t> Bytes(const Packet& packet) {
    return std::vector<uint8_t>(packet.GetBuffer(), packet.GetBuffer() + packet.GetSize());
}
