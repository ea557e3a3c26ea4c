// The world's social messages on their own: their bytes, that they follow the first report of a loaded
// zone of an entry, in order, and that the cash shop's list answers its request, only while the world is
// enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingSession.h"
#include "Conversation.h"
#include "GameReplies.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace {

using testserver::Fields;
using testserver::GAME;
using worldplay::Bytes;
using worldplay::Sent;
using worldplay::RecordingSession;

const std::vector<uint16_t> kSocialTypes = {SC_WEATHER, SC_FRIEND_LIST, SC_PET_INFO, SC_PET_SUMMON, SC_PET_POWER,
                                            SC_PET_EXP};

TEST(SocialMessagesTest, EachMessageHoldsItsFieldsInOrder) {
    testserver::SocialPet pet;
    pet.level = 9;
    pet.value = 0x01020304;
    pet.exp = 70;
    pet.expMax = 0xFFFFFFFF;
    pet.name = "Bramble";
    Fields info;
    info.Byte(9).Dword(0x01020304).Dword(70).Dword(0xFFFFFFFF).Word(7).String("Bramble");
    for (uint16_t w : {11, 12, 13, 14, 15, 16, 17}) info.Word(w);
    struct Case {
        const char* what;
        Fields fields;
        Bytes bytes;
    };
    const Case cases[] = {
        {"weather", testserver::WeatherFields(testserver::kSnow), Fields().Byte(2).Bytes()},
        {"friends", testserver::FriendListFields({"Ann", "", "Bo"}),
         Fields().Byte(3).String("Ann").String("").String("Bo").Bytes()},
        {"no friends", testserver::FriendListFields({}), Fields().Byte(0).Bytes()},
        {"pet information", testserver::PetInfoFields(pet), info.Bytes()},
        {"summon", testserver::PetSummonFields(1000, 4, "Pip"), Fields().Dword(1000).Byte(4).String("Pip").Bytes()},
        {"power", testserver::PetPowerFields(1001, 1000), Fields().Dword(1001).Word(1000).Bytes()},
        {"experience", testserver::PetExpFields(45), Fields().Dword(45).Bytes()},
        {"cash shop", testserver::CashShopListFields({7, 8}, {{1, 2, 3}}),
         Fields().Word(2).Dword(7).Dword(8).Word(1).Dword(1).Dword(2).Dword(3).Bytes()},
        {"empty cash shop", testserver::CashShopListFields({}, {}), Fields().Word(0).Word(0).Bytes()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fields.Bytes(), c.bytes) << c.what;
}

TEST(SocialMessagesTest, AFriendListLongerThanItsCountByteIsCutToWhatTheCountNames) {
    const std::vector<std::string> names(300, "x");
    const Bytes bytes = testserver::FriendListFields(names).Bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes.size(), 1u + 255u * 3u);
}

testserver::WorldOptions Town(bool enabled) {
    testserver::WorldOptions o = worldplay::TownWorld(0);
    o.enabled = enabled;
    return o;
}

// The types sent behind the world's own messages (entry, appearances) of one entry and its map report(s).
std::vector<uint16_t> SocialSent(testserver::World& world, int mapReports) {
    RecordingSession session;
    world.OnEnterGame(session);
    for (int i = 0; i < mapReports; ++i) world.OnMapLoaded(session, std::chrono::steady_clock::now());
    return worldplay::TypesOf(session.Among(kSocialTypes));
}

TEST(SocialWorldTest, TheFirstMapReportOfAnEntryIsFollowedByTheSocialMessagesOnce) {
    testserver::World world;
    world.SetOptions(Town(true));
    EXPECT_EQ(SocialSent(world, 2), kSocialTypes);
    // A new entry tells them again.
    EXPECT_EQ(SocialSent(world, 1), kSocialTypes);
}

TEST(SocialWorldTest, AWorldThatIsOffSendsNone) {
    testserver::World world;
    world.SetOptions(Town(false));
    EXPECT_TRUE(SocialSent(world, 1).empty());
}

TEST(SocialWorldTest, TheMessagesCarryTheSocialStateGiven) {
    testserver::World world;
    world.SetOptions(Town(true));
    testserver::Social social;
    social.weather = testserver::kClear;
    social.friends = {"Yara"};
    world.Social().SetOptions(social);
    // The pet is the third slot's character's, which has one.
    testserver::OwnCharacter own = testserver::Conversation().Own(2);
    own.pet = true;
    world.Select(own);
    RecordingSession session;
    worldplay::EnterAndLoad(world, session);
    const std::vector<Sent> ours = session.Among(kSocialTypes);
    ASSERT_EQ(ours.size(), kSocialTypes.size());
    EXPECT_EQ(ours[0].fields, testserver::WeatherFields(testserver::kClear).Bytes());
    EXPECT_EQ(ours[1].fields, testserver::FriendListFields({"Yara"}).Bytes());
    EXPECT_EQ(ours[3].fields, testserver::PetSummonFields(1002, social.pet.type, social.pet.name).Bytes());
    EXPECT_EQ(ours[4].fields, testserver::PetPowerFields(1002, social.pet.power).Bytes());
}

// A character without a pet (the beginner of the second slot, a new one) hears of none: a summoned pet
// would take the place of its spirit guide.
TEST(SocialWorldTest, ACharacterWithoutAPetIsToldOfNone) {
    for (int slot : {0, 1}) {
        testserver::World world;
        world.SetOptions(Town(true));
        world.Select(testserver::Conversation().Own(slot));
        RecordingSession session;
        worldplay::EnterAndLoad(world, session);
        const std::vector<Sent> ours = session.Among(kSocialTypes);
        EXPECT_EQ(ours.size(), slot == 0 ? kSocialTypes.size() : 2u) << slot;
    }
}

// The shop's list opens the shop over the middle of the screen: it comes only when asked for.
TEST(SocialWorldTest, TheCashShopListAnswersTheShopRequestWhileTheWorldIsOn) {
    testserver::TestServer server;
    testserver::InstallGameReplies(server);
    const testserver::ReplyFunction reply = server.GetReply(GAME, CS_CASH_SHOP_REQUEST);
    ASSERT_TRUE(reply);
    testserver::Request request;
    request.type = CS_CASH_SHOP_REQUEST;
    request.size = 4;
    RecordingSession off;
    reply(off, request);
    EXPECT_TRUE(off.sent.empty());
    server.GetWorld().SetOptions(Town(true));
    RecordingSession on;
    reply(on, request);
    const testserver::Social social;
    ASSERT_EQ(on.Types(), std::vector<uint16_t>{SC_CASH_SHOP_LIST});
    EXPECT_EQ(on.sent[0].fields, testserver::CashShopListFields(social.cashEntries, social.cashItems).Bytes());
}

}  // namespace
