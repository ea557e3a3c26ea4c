// The game test server's world on the wire, through a plain socket whose messages are deciphered here.
#include <gtest/gtest.h>

#include "TestServerWorld.h"

namespace server_world_test {
namespace {

TEST(WorldServerTest, TheServerEntersSelectedCharactersAndWalksOthersOnTheWire) {
    testserver::TestServer server;
    // A step every 20 ms brings the ten moves awaited below quickly, and comeAndGo at 0 keeps both
    // walkers about, so the two messages after the map is loaded are their appears.
    InTown(server.GetWorld(), [](WorldOptions& o) {
        o.walkers = 2;
        o.stepMs = 20;
        o.comeAndGo = 0;
        o.startX = 250;
        o.startY = 184;
    });
    server.GetConversation().SetOwnSpeed(testserver::kWalkingSpeed);
    server.GetConversation().AddAfterEnter(99, Fields().Byte(7));
    ASSERT_TRUE(server.Start());
    Wire wire(server.Port(GAME));
    ASSERT_TRUE(wire.Ok());
    wire.Send(CS_SELECT_CHARACTER, Expect().D(0).bytes);
    ASSERT_TRUE(wire.Until(99));
    ASSERT_EQ(wire.messages.size(), 4u);
    // The record, the entry into the game, the world's entry right behind it, then what the test added.
    EXPECT_EQ(wire.messages[0].type, SC_CHARACTER_INFO);
    EXPECT_EQ(wire.messages[0].fields, Padded(server.GetConversation().CharacterInfo(0).Bytes()));
    EXPECT_EQ(wire.messages[1].type, SC_ENTER_GAME);
    EXPECT_EQ(wire.messages[2].type, SC_ENTER_WORLD);
    // Deciphered fields keep the zeros that filled their last block. The entry is 21 bytes, 23
    // with its type, so it travels as 32 and Padded brings the expected bytes to 30.
    EXPECT_EQ(wire.messages[2].fields, Padded(Expect().W(1).D(250).D(184).B(0).B(0).B(0).D(0).D(0).bytes));
    EXPECT_EQ(wire.messages[3].type, 99);
    // The own speed in the record: three cells a second.
    const Bytes& info = wire.messages[0].fields;
    // The widths of the fields before the speed add up to 81, so a change to one of them in the
    // record moves this offset too.
    const size_t speedAt = 2 + 6 + 1 + 4 + 16 + 6 + 8 + 32 + 4 + 2;
    EXPECT_EQ(info.at(speedAt), testserver::kWalkingSpeed);

    wire.Send(CS_MAP_LOADED);
    ASSERT_TRUE(support::WaitFor(
        [&] {
            wire.Take();
            return std::count_if(wire.messages.begin(), wire.messages.end(),
                                 [](const Sent& s) { return s.type == SC_CHARACTER_MOVE; }) >= 10;
        },
        30s));
    EXPECT_EQ(wire.messages[4].type, SC_CHARACTER_APPEAR);
    EXPECT_EQ(wire.messages[5].type, SC_CHARACTER_APPEAR);
    for (size_t i = 6; i < wire.messages.size(); ++i) {
        // The themes' first messages come between the walks.
        if (wire.messages[i].type != SC_CHARACTER_MOVE) continue;
        // Reads only the id and the cell at the front, so the zero padding behind them does not
        // matter.
        testserver::FieldReader r(wire.messages[i].fields);
        const uint32_t id = r.Dword();
        EXPECT_TRUE(id == 2001 || id == 2002) << id;
        const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
        EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
    }

    wire.Send(testserver::kMoveReport, Expect().D(250).D(185).B(0).bytes);
    // Send returns before the server has handled the request, so the report has to be awaited.
    ASSERT_TRUE(support::WaitFor([&] { return !server.GetWorld().Reports().empty(); }, 30s));
    EXPECT_EQ(server.GetWorld().Reports()[0], (testserver::PositionReport{250, 185, 0}));
    EXPECT_EQ(server.GetWorld().Counts().mapLoaded, 1);
    server.Stop();
}

TEST(WorldServerTest, TheLibrarysServerHasNoWorldUnlessAsked) {
    testserver::TestServer server;
    ASSERT_TRUE(server.Start());
    Wire wire(server.Port(GAME));
    ASSERT_TRUE(wire.Ok());
    wire.Send(CS_SELECT_CHARACTER, Expect().D(1).bytes);
    ASSERT_TRUE(wire.Until(SC_ENTER_GAME));
    wire.Send(CS_MAP_LOADED);
    testserver::Request request;
    // Skips the requests that came before the map's. A wait that runs out ends the loop as well,
    // and the type check below tells the two ends apart.
    while (server.WaitRequest(GAME, &request, 30000) && request.type != CS_MAP_LOADED) {
    }
    EXPECT_EQ(request.type, CS_MAP_LOADED);
    // The record and the entry into the game. With the world on, its own entry would follow as a
    // third.
    EXPECT_EQ(wire.messages.size(), 2u);
    EXPECT_EQ(server.GetWorld().Counts().entries, 0);
    server.Stop();
}

}  // namespace
}  // namespace server_world_test
