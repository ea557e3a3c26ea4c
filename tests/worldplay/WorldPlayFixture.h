// The real client program against the test server's town: the script that takes it into the game, and
// the fixture that starts the server on the client's ports, ends the client and checks what it wrote.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Common/Math3D.h"
#include "World.h"
#include "support/ClientRun.h"
#include "support/Servers.h"
#include "support/Wait.h"

namespace worldplay {

// Logs in, takes the first character into the game and waits until the town is there.
inline const std::string kEnterTown = support::kLogInToSelection +
                                      "click BTN_CHARACTER1\n"
                                      "wait text TXT_CHARSELINFO_NAME Aldric\n"
                                      "click BTN_CHARSELECT\n"
                                      "wait mode [GAME_MODE]\n"
                                      "wait text TXT_MAPNAME Vorlane\n";

// The own character at a cell and one wolf that stands still at another until it is attacked, noticing
// the character only next to it.
inline void StartBesideAStillWolf(testserver::WorldOptions& o, int startX, int startY, int wolfX, int wolfY) {
    o.startX = startX;
    o.startY = startY;
    o.monsters = 1;
    o.monsterX = wolfX;
    o.monsterY = wolfY;
    o.monsterRadius = 1;
    o.monsterSight = 1;
    o.monstersStill = true;
}

// Where the game's follow camera (its defaults: facing north, 30 degrees down, 10 units off, 55 degrees
// of view over an 800 x 600 window, looking at the chest 1.5 above the own character) shows a point.
struct ScreenPoint {
    int x, y;
};
inline ScreenPoint OnScreen(const Vector3& own, const Vector3& point) {
    constexpr float kDegrees = 3.14159265f / 180.0f;
    const float yaw = 90.0f * kDegrees, pitch = 30.0f * kDegrees;
    const Vector3 at = own + Vector3(0.0f, 0.0f, 1.5f);
    const Vector3 view(std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch), -std::sin(pitch));
    const Vector3 eye = at - view * 10.0f;
    const Matrix4 viewProjection = Matrix4::LookAt(eye, at, Vector3(0.0f, 0.0f, 1.0f)) *
                                   Matrix4::Perspective(55.0f * kDegrees, 800.0f / 600.0f, 0.5f, 1000.0f);
    const Vector3 ndc = viewProjection.TransformCoord(point);
    return {int(std::lround((ndc.x + 1.0f) * 0.5f * 800.0f)), int(std::lround((1.0f - ndc.y) * 0.5f * 600.0f))};
}

// The world on, nobody else in it unless a test's options say so; the server on the client's ports.
class WorldPlayTest : public ::testing::Test {
protected:
    using RequestTest = std::function<bool(const testserver::Request&)>;

    void SetUp() override {
        m_server.GetWorld().Change([this](testserver::WorldOptions& o) {
            o.enabled = true;
            o.walkers = 0;
            ChangeWorld(o);
        });
        BeforeStart();
        m_address = support::StartOnClientPorts(m_server);
        ASSERT_FALSE(m_address.empty());
        AfterStart();
    }
    void TearDown() override {
        const std::string out = m_client.Output();
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
        EXPECT_EQ(out.find("runtime error:"), std::string::npos) << out;
    }

    // The fixture's own world options, over the defaults above.
    virtual void ChangeWorld(testserver::WorldOptions&) {}
    // Before the server starts, and after (its parts are there then).
    virtual void BeforeStart() {}
    virtual void AfterStart() {}
    // How long Next waits when the test does not say.
    virtual std::chrono::milliseconds RequestWait() const { return std::chrono::seconds(90); }
    // What the log must (not) hold once the client has closed.
    virtual void ExpectLogAfterClosing() {}

    void Run(const std::string& guiScript) { ASSERT_TRUE(m_client.Start(m_address, guiScript)); }
    // Whether the client program has ended (it is reaped then).
    bool Ended() { return m_client.WaitExit(std::chrono::milliseconds(0)); }

    // The game server's requests in arrival order, gathered into m_seen; true once one of that type
    // (and, with a test, one that passes it) has come. False at once when the client has ended.
    bool Next(uint16_t type, testserver::Request* found = nullptr, const RequestTest& test = nullptr) {
        return Next(type, found, test, RequestWait());
    }
    bool Next(uint16_t type, testserver::Request* found, const RequestTest& test, std::chrono::milliseconds wait) {
        bool seen = false;
        support::WaitFor(
            [&] {
                testserver::Request r;
                while (m_server.WaitRequest(testserver::GAME, &r, 0)) {
                    m_seen.push_back(r);
                    if (r.type == type && (!test || test(r))) {
                        if (found) *found = r;
                        return seen = true;
                    }
                }
                return Ended();
            },
            wait);
        return seen;
    }
    // Until the world's counts pass the test (false when the client ended first or the wait ran out).
    bool Until(const std::function<bool(const testserver::WorldCounts&)>& done) {
        support::WaitFor([&] { return done(m_server.GetWorld().Counts()) || Ended(); }, std::chrono::seconds(90));
        return !Ended() && done(m_server.GetWorld().Counts());
    }
    // The client did not end, then closes when asked.
    void ExpectRunsAndClosesCleanly() {
        EXPECT_FALSE(Ended()) << "the client ended by itself\n" << m_client.Log();
        ASSERT_TRUE(m_client.Terminate());
        EXPECT_EQ(m_client.ExitCode(), 0);
        ExpectLogAfterClosing();
    }

    std::string m_address;
    testserver::TestServer m_server;
    support::ClientRun m_client;
    std::vector<testserver::Request> m_seen;
};

}  // namespace worldplay
