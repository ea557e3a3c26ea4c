// The real client program in the test server's town riding, in a party and with its storage: the own
// character rides the installation's horse from the entry, gets off and on again at the server's word
// (screen captures show the horse under it only while it rides), the storage list of the entry and its
// changes reach the storage window, and the own character joins a neighbour's party, whose member list the
// party window shows until the neighbour and then the own character leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "Conversation.h"
#include "World.h"
#include "WorldParty.h"
#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testserver::GAME;
using worldplay::kEnterTown;

// An open stretch of the town's south road: nothing but ground for forty cells around.
constexpr int kOpenX = 250, kOpenY = 184;
constexpr uint8_t kSpeed = testserver::kWalkingSpeed;

// What the mount, the rider and the handlers log when a mount cannot be had or a character is missing:
// "Vehicle 모델을 읽어 올수 없습니다.", "모델 읽기 실패", "pVehicle 생성 실패", and the assertions.
const char* const kMountFailures[] = {
    "Vehicle \xb8\xf0\xb5\xa8\xc0\xbb \xc0\xd0\xbe\xee \xbf\xc3\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.",
    "\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0",
    "pVehicle \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0",
    "m_pVehicle",
    "m_pActionMgr",
    "pPlayer",
    "infoVehicle.wType",
    "dwType < 6 && dwType >= 0"};

// A capture's pixels, bottom row first as the file holds them; empty when it is not a whole 24- or
// 32-bit bitmap.
struct Picture {
    int width = 0, height = 0, bytesPerPixel = 0;
    std::string pixels;  // rows padded to four bytes
    size_t stride = 0;
};

uint32_t U32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

Picture ReadPicture(const std::string& bytes) {
    Picture p;
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || U32(bytes, 2) != bytes.size()) return p;
    const uint32_t offset = U32(bytes, 10);
    const int width = int(U32(bytes, 18)), height = std::abs(int(U32(bytes, 22)));
    const int bpp = uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8;
    if ((bpp != 24 && bpp != 32) || width <= 0 || height <= 0) return p;
    p.bytesPerPixel = bpp / 8;
    p.stride = (size_t(width) * p.bytesPerPixel + 3) / 4 * 4;
    if (offset + p.stride * height > bytes.size()) return p;
    p.width = width;
    p.height = height;
    p.pixels = bytes.substr(offset, p.stride * height);
    return p;
}

// The installation's first horse is drawn in its flat colour, 0x7A5230 (Companions.txt).
constexpr int kHorseColour[3] = {0x7A, 0x52, 0x30};  // red, green, blue
constexpr int kColourSlack = 16;

// Pixels of the horse's colour in the middle half of the picture, where the own character stands.
int HorsePixels(const Picture& p) {
    int count = 0;
    for (int y = p.height / 4; y < p.height * 3 / 4; ++y)
        for (int x = p.width / 4; x < p.width * 3 / 4; ++x) {
            const size_t at = size_t(y) * p.stride + size_t(x) * p.bytesPerPixel;
            // Blue, green, red in the file.
            bool horse = true;
            for (int c = 0; c < 3; ++c)
                horse = horse && std::abs(int(uint8_t(p.pixels[at + 2 - c])) - kHorseColour[c]) <= kColourSlack;
            count += horse ? 1 : 0;
        }
    return count;
}

class MountProgramTest : public worldplay::WorldPlayTest {
protected:
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.comeAndGo = 0;
        o.stepMs = 60000;  // a neighbour stands still
        o.startX = kOpenX;
        o.startY = kOpenY;
    }
    void BeforeStart() override { m_server.GetConversation().SetOwnSpeed(kSpeed); }
    void AfterStart() override {
        m_party = &m_server.GetWorld().Party();
    }
    // Until the trace has the line, false at once when the client has ended.
    bool Traced(const std::string& line) {
        return support::WaitFor([&] { return m_client.WaitTrace(line, 0ms) || Ended(); }, 120s) && !Ended();
    }
    // The whole capture files of the installation's capture folder, by name.
    std::map<std::string, std::string> Captures() const {
        std::map<std::string, std::string> out;
        std::error_code error;
        for (const fs::directory_entry& e : fs::directory_iterator(m_client.Root() + "/Capture", error)) {
            const std::string bytes = support::ReadFile(e.path().string());
            if (!ReadPicture(bytes).pixels.empty()) out[e.path().filename().string()] = bytes;
        }
        return out;
    }
    // Until that many captures are whole; the newest one (the names count up).
    bool WaitCaptures(size_t count, Picture* newest) {
        std::map<std::string, std::string> shots;
        support::WaitFor(
            [&] {
                shots = Captures();
                return shots.size() >= count || Ended();
            },
            120s);
        if (shots.size() < count) return false;
        *newest = ReadPicture(shots.rbegin()->second);
        return true;
    }
    void ExpectNothingMissing() {
        const std::string log = m_client.Log();
        for (const char* text : kMountFailures) EXPECT_EQ(support::CountLogText(log, text), 0) << text << "\n" << log;
        for (const char* source : {"GameClient\\Src\\game\\GameProcessPacket", "GameClient\\Src\\creatures\\Character"})
            EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
    }

    testserver::WorldParty* m_party = nullptr;
};

// Three captures of the same spot: riding from the entry, on foot, riding again; the horse under the
// character shows only while it rides.
TEST_F(MountProgramTest, TheOwnCharacterRidesFromTheEntryGetsOffAndRidesAgain) {
    // Each capture waits for the storage gold that the test sends behind the mount message.
    testserver::PartyOptions options = testserver::PartyOptions::Default();
    options.entryMount = testserver::kHorse;
    m_party->SetOptions(options);
    Run(kEnterTown +
        "wait text TXT_STORAGE_GOLD 4000\n"
        "sleep 300\n"
        "key SCAN41\n"
        "wait text TXT_STORAGE_GOLD 4001\n"
        "sleep 300\n"
        "key SCAN41\n"
        "wait text TXT_STORAGE_GOLD 4002\n"
        "sleep 300\n"
        "key SCAN41\n");
    // The storage list with that gold, behind whatever went before it.
    auto storageWithGold = [&](uint32_t gold) {
        options.storageGold = gold;
        m_party->SetOptions(options);
        return m_party->SendStorageList();
    };
    Picture riding, onFoot, ridingAgain;
    ASSERT_TRUE(support::WaitFor([&] { return m_server.GetWorld().Counts().mapLoaded >= 1 || Ended(); }, 120s));
    ASSERT_TRUE(storageWithGold(4000));
    ASSERT_TRUE(WaitCaptures(1, &riding)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(m_party->OwnMount(), testserver::kHorse);
    ASSERT_TRUE(m_party->Mount(0, kSpeed));
    ASSERT_TRUE(storageWithGold(4001));
    ASSERT_TRUE(WaitCaptures(2, &onFoot)) << m_client.Trace() << m_client.Log();
    ASSERT_TRUE(m_party->Mount(testserver::kHorse, kSpeed));
    ASSERT_TRUE(storageWithGold(4002));
    ASSERT_TRUE(WaitCaptures(3, &ridingAgain)) << m_client.Trace() << m_client.Log();

    // The horse covers a good part of the middle while the character rides, and nothing of it is left on foot.
    EXPECT_GT(HorsePixels(riding), 1000);
    EXPECT_LT(HorsePixels(onFoot), 50);
    EXPECT_GT(HorsePixels(ridingAgain), 1000);
    ExpectNothingMissing();
    ExpectRunsAndClosesCleanly();
}

TEST_F(MountProgramTest, TheStorageAndANeighboursPartyReachTheirWindows) {
    m_server.GetWorld().Change([](testserver::WorldOptions& o) { o.walkers = 1; });
    testserver::PartyOptions options = testserver::PartyOptions::Default();
    options.sendStorage = true;
    m_party->SetOptions(options);
    Run(kEnterTown);
    // The storage list of the entry opens the window with its gold.
    ASSERT_TRUE(Traced("show DLG_STORAGE")) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(Traced("text TXT_STORAGE_GOLD 5000")) << m_client.Trace();
    // The window's cells hold each entry's word (its item type) and show its name from the installed
    // catalogue, in list order: one taken out, one added at the end (an item the catalogue lacks by number).
    EXPECT_TRUE(Traced("lines GRID_STORAGE 1001|2101|2201")) << m_client.Trace();
    EXPECT_TRUE(Traced("shown GRID_STORAGE Short Sword|Iron Helmet|Round Shield")) << m_client.Trace();
    ASSERT_TRUE(m_party->RemoveStorageItem(202));
    ASSERT_TRUE(m_party->AddStorageItem({4001, 204, 4}));
    EXPECT_TRUE(Traced("lines GRID_STORAGE 1001|2201|4001")) << m_client.Trace();
    EXPECT_TRUE(Traced("shown GRID_STORAGE Short Sword|Round Shield|4001 x4")) << m_client.Trace();

    // The neighbour's party: the join result, both members listed (by id), the neighbour in view announced.
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_EQ(walkers.size(), 1u);
    const testserver::Walker neighbour = walkers[0];
    ASSERT_TRUE(m_party->JoinWalkersParty(neighbour.id));
    EXPECT_TRUE(Traced("box PARTYRESULT 1 Join the party succesful")) << m_client.Trace();
    EXPECT_TRUE(Traced("lines SSTR_PARTY_LIST Aldric|" + neighbour.name)) << m_client.Trace();
    EXPECT_TRUE(Traced("box - 0 " + neighbour.name + "Player has joined the party")) << m_client.Trace();
    ASSERT_TRUE(m_party->SendMemberStats(neighbour.id, {6, 80, 100, 1}));
    ASSERT_TRUE(m_party->Leave(neighbour.id));
    EXPECT_TRUE(Traced("lines SSTR_PARTY_LIST Aldric")) << m_client.Trace();
    ASSERT_TRUE(m_party->Leave(1000));
    EXPECT_TRUE(Traced("lines SSTR_PARTY_LIST ")) << m_client.Trace();
    ExpectNothingMissing();
    ExpectRunsAndClosesCleanly();
}

}  // namespace
