// The mount and ghost messages: a character gets on a mount of the kind with its body type or gets off,
// its speed set either way and the enchant dialog hidden; the own character's mount and speed are kept
// for the next world entry; a character the World does not hold is only logged. The ghost message
// turns the own creature see-through with the ghost timer, and back.
#include "GameCombatFixture.h"

#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char MOUNT_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// 없당.
constexpr char NO_PLAYER[] = "!\"\xbe\xf8\xb4\xe7.\"";

Fields MountFields(DWORD id, WORD kind, BYTE speed) { return Fields().Dword(id).Word(kind).Byte(speed); }

// A character whose mount record is written into its line.
class Rider : public FightCreature {
public:
    using FightCreature::FightCreature;
    void Mount(InfoVehicle* pInfo) override {
        RecordCall("Mount", pInfo ? "{" + std::to_string(pInfo->wType) + "," + std::to_string(pInfo->nRiderKind) + "}"
                                  : std::string("null"));
    }
};

class MountTest : public FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        m_rider.Returns("GetBodyType", 1);
        g_pFightWorld->m_mapCharacters[5] = &m_rider;
        // The input step's, each frame.
        m_log.Ignore({"SetChasing"});
        m_log.Clear();
    }
    Rider m_rider{"c5.", 5, Vector3(12.0f, 20.0f, 0.0f)};
};

}  // namespace

TEST_F(MountTest, BothTypesHaveTheirHandlers) {
    for (WORD type : {SC_MOUNT, SC_GHOST}) EXPECT_TRUE(Game()->HasHandler(type)) << type;
}

TEST_F(MountTest, AnotherCharacterMountsAndDismountsAndTheOwnMountIsKeptUnchanged) {
    ExpectHandled({
        {SC_MOUNT, MountFields(5, 2, 40),
         {"c5.SetSpeed(40)", "c5.Mount({2,1})",
          "ShowDialog(DLG_ENCHANT,0,0)"}},
        // Getting off on foot still sets the speed and dismounts.
        {SC_MOUNT, MountFields(5, 0, 30),
         {"c5.SetSpeed(30)", "c5.Dismount()", "ShowDialog(DLG_ENCHANT,0,0)"}},
        {SC_MOUNT, MountFields(5, 0, 30),
         {"c5.SetSpeed(30)", "c5.Dismount()", "ShowDialog(DLG_ENCHANT,0,0)"}},
    });
    EXPECT_EQ(g_wMyVehicle, 0);
    EXPECT_EQ(g_btMySpeed, 0);
}

TEST_F(MountTest, TheOwnMountAndSpeedAreKeptForTheNextEntry) {
    ExpectHandled({
        {SC_MOUNT, MountFields(1000, 65535, 255),
         {"player.SetSpeed(255)", "player.Mount(ptr)",
          "ShowDialog(DLG_ENCHANT,0,0)"}},
    });
    EXPECT_EQ(g_wMyVehicle, 65535);
    EXPECT_EQ(g_btMySpeed, 255);
    // Another character's mount leaves them.
    Handle(SC_MOUNT, MountFields(5, 1, 20));
    EXPECT_EQ(g_wMyVehicle, 65535);
    EXPECT_EQ(g_btMySpeed, 255);
    ExpectHandled({
        {SC_MOUNT, MountFields(1000, 0, 30),
         {"player.SetSpeed(30)", "player.Dismount()", "ShowDialog(DLG_ENCHANT,0,0)"}},
    });
    EXPECT_EQ(g_wMyVehicle, 0);
    EXPECT_EQ(g_btMySpeed, 30);
}

TEST_F(MountTest, ACharacterTheWorldDoesNotHoldIsLoggedAndNothingElseHappens) {
    ExpectHandled({{SC_MOUNT, MountFields(77, 1, 30), {}}});
    EXPECT_EQ(Count("pPlayer", MOUNT_SOURCE), 1);
    EXPECT_EQ(g_wMyVehicle, 0);
}

TEST_F(MountTest, TheGhostTurnsTheOwnCreatureSeeThroughWithItsTimerAndBack) {
    ExpectHandled({
        {SC_GHOST, Fields().Byte(1), {"player.SetTransparent(1)", "StartTimer(TIMER_GHOST,30000)"}},
        {SC_GHOST, Fields().Byte(200), {"player.SetTransparent(1)", "StartTimer(TIMER_GHOST,30000)"}},
        {SC_GHOST, Fields().Byte(0), {"player.SetTransparent(0)", "SetPlayerAlive(1)"}},
    });
}

TEST_F(MountTest, AGhostMessageBeforeTheOwnCreatureIsOnlyLogged) {
    RemakeWithoutPlayer();
    EXPECT_EQ(Deliver(SC_GHOST, Fields().Byte(1).Bytes()), std::vector<std::string>{});
    EXPECT_EQ(Count(NO_PLAYER, MOUNT_SOURCE), 1);
}

TEST_F(MountTest, MessagesCutShortAreLoggedByTheReaders) {
    ExpectCutMessagesLogged(*Game(), {{SC_MOUNT, MountFields(5, 0, 30).Bytes()}, {SC_GHOST, Fields().Byte(0).Bytes()}},
                            [] {}, [this] { return ReaderLines(); });
}
