// The dispatch table: the types of the world entry, the messages kept without effect, the characters and
// monsters in view and the entity speech each have a handler of their own; any other type still reaches
// the handler of unknown types.
#include "GameTestSupport.h"

using namespace game_test;

namespace {

using GameDispatchTableTest = GameFixture;

}  // namespace

TEST_F(GameDispatchTableTest, TheWorldAndCharacterTypesHaveHandlersAndOthersReachTheUnknownHandler) {
    ASSERT_NE(MakeGame(), nullptr);
    const WORD handled[] = {SC_ENTER_WORLD,         SC_OBSOLETE_55,      SC_ALREADY_CONNECTED, SC_OBSOLETE_62,
                            SC_IGNORED_70,          SC_IGNORED_118,      SC_CHARACTER_APPEAR,  SC_CHARACTER_DISAPPEAR,
                            SC_CHARACTER_MOVE,      SC_CHARACTER_CHECK,  SC_OP_103,
                            SC_MONSTER_APPEAR,      SC_MONSTER_DISAPPEAR, SC_MONSTER_MOVE,     SC_MONSTER_BATTLE,
                            SC_MONSTER_APPEAR2,     SC_ENTITY_SPEECH,    SC_IGNORED_222};
    for (WORD type : handled) EXPECT_TRUE(Game()->HasHandler(type)) << type;

    // A type of the selection scene has none here.
    ASSERT_FALSE(Game()->HasHandler(SC_CHARACTER_LIST));
    ServerSends(SC_CHARACTER_LIST, Fields().Dword(1));
    Game()->ProcessNetwork(16);
    EXPECT_EQ(Count("0", PACKET_SOURCE), 1);
    EXPECT_EQ(Game()->GetPacket().GetOpcode(), SC_CHARACTER_LIST);
}
