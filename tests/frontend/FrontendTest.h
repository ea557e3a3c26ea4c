// Shared pieces of the front-end tests: the test servers' helpers and a character of the test server's
// list whose every field differs.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Conversation.h"
#include "TestServer.h"
#include "support/Folders.h"
#include "support/Servers.h"
#include "support/Wait.h"

namespace frontend {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::ReadFile;
using support::RequestBytes;
using support::WaitFor;
using support::WireDword;
using support::WireString;
using support::WriteFile;

// A female character whose every list field differs: levels 1 to 4, looks 11 to 17, value 2 of 5.
inline testserver::Character Cara() {
    testserver::Character c;
    c.name = "Cara";
    for (int i = 0; i < 4; ++i) c.levels[i] = static_cast<uint32_t>(i + 1);
    c.kind = 1;
    for (int i = 0; i < 7; ++i) c.looks[i] = static_cast<uint16_t>(11 + i);
    c.job = 5;
    return c;
}

}  // namespace frontend
