// The dispatch table: every type of the game's message list has a handler of its own and no other type
// has one; a type of another scene still reaches the handler of unknown types.
#include <iterator>
#include <set>

#include "GameTestSupport.h"

using namespace game_test;

namespace {

using GameDispatchTableTest = GameFixture;

}  // namespace

TEST_F(GameDispatchTableTest, EveryGameTypeHasItsHandlerAndOthersReachTheUnknownHandler) {
    ASSERT_NE(MakeGame(), nullptr);
    // The list is in type order, so that a type named twice shows.
    for (size_t i = 1; i < std::size(GAME_MESSAGES); ++i) EXPECT_LT(GAME_MESSAGES[i - 1], GAME_MESSAGES[i]) << i;
    std::set<WORD> listed(std::begin(GAME_MESSAGES), std::end(GAME_MESSAGES));
    for (int type = 0; type < NUM_PACKET_FUNC; ++type)
        EXPECT_EQ(Game()->HasHandler(static_cast<WORD>(type)), listed.count(static_cast<WORD>(type)) == 1) << type;
    EXPECT_EQ(listed.size(), 155u);

    // A type of the selection scene has none here.
    ASSERT_FALSE(Game()->HasHandler(SC_CHARACTER_LIST));
    ServerSends(SC_CHARACTER_LIST, Fields().Dword(1));
    Game()->ProcessNetwork(16);
    EXPECT_EQ(Count("0", PACKET_SOURCE), 1);
    EXPECT_EQ(Game()->GetPacket().GetOpcode(), SC_CHARACTER_LIST);
}
