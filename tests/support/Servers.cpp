/*
 * Starts test servers on random loopback addresses, so that programs running side by side can use
 * the same ports, and builds the wire bytes that tests compare with requests. StartOnClientPorts
 * sets the ports and leaves the search to StartOnFreshAddress.
 */
#include "support/Servers.h"

#include <gtest/gtest.h>

#include <random>

namespace support {

std::string FreshLoopbackAddress() {
    static std::mt19937 random(std::random_device{}());
    // Leaves out 0 and 255, the ends of an octet's range.
    std::uniform_int_distribution<int> octet(1, 254);
    return "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + "." +
           std::to_string(octet(random));
}

std::string StartOnFreshAddress(testserver::TestServer& server, testserver::TestServer::Options options) {
    // A failed start counts as a taken address, so another is drawn.
    for (int attempt = 0; attempt < 32; ++attempt) {
        options.address = FreshLoopbackAddress();
        if (server.Start(options)) return options.address;
    }
    ADD_FAILURE() << "the ports " << options.loginPort << " and " << options.gamePort
                  << " are taken on every loopback address tried";
    return "";
}

std::string StartOnClientPorts(testserver::TestServer& server, bool defaultReplies) {
    testserver::TestServer::Options options;
    options.loginPort = testserver::kDefaultLoginPort;
    options.gamePort = testserver::kDefaultGamePort;
    options.defaultReplies = defaultReplies;
    return StartOnFreshAddress(server, options);
}

std::string RequestBytes(const testserver::Request& request) {
    return std::string(request.fields.begin(), request.fields.end());
}

// Low length byte first: 300 characters give 2C 01, then the text. The length must fit 16 bits.
std::string WireString(const std::string& text) {
    std::string out;
    out += static_cast<char>(text.size() & 0xFF);
    out += static_cast<char>(text.size() >> 8);
    return out + text;
}

// Little-endian: 0x01020304 gives 04 03 02 01.
std::string WireDword(uint32_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

}  // namespace support
