// The test servers where the client looks for them, and the bytes of the requests they received.
// The client connects to the fixed ports 7999 and 8199, so each start takes a fresh loopback address of
// 127.0.0.0/8 instead of a free port.
#pragma once
#include <cstdint>
#include <string>

#include "TestServer.h"

namespace support {

// A loopback address other than 127.0.0.1, different on every call.
std::string FreshLoopbackAddress();
// Starts the servers with the options at a fresh loopback address; the address, or "" (after a test
// failure that names the ports) when no address tried had the options' ports free.
std::string StartOnFreshAddress(testserver::TestServer& server, testserver::TestServer::Options options);
// Both servers on the client's login and game ports.
std::string StartOnClientPorts(testserver::TestServer& server, bool defaultReplies = true);

// The request's fields as the client wrote them.
std::string RequestBytes(const testserver::Request& request);
// A WORD count and the bytes, as a request carries a string.
std::string WireString(const std::string& text);
// A DWORD, little-endian.
std::string WireDword(uint32_t value);

}  // namespace support
