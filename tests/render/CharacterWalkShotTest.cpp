// A player character of the installation walking in the town, drawn by the real renderer: the staged
// World, Scene, Camera and models, the character made by the World through its kind and dressed from the
// staged catalogue and motion table, seen from the follow camera and read back from the screen.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "Common/Interface/Camera.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/World.h"
#include "ModelFixture.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "data/CharacterState.h"
#include "support/Packages.h"

namespace render_test {
namespace {

constexpr DWORD WALKER = 4001, SOMEONE_ELSE = 4000;
constexpr WORD HAIR = 10011, FACE = 10001;

class CharacterWalkShot : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_world.Loaded());
        ASSERT_TRUE(m_camera.Loaded());
        ASSERT_TRUE(m_catalogue.Loaded());
        ASSERT_TRUE(support::LinkStageData(m_folder.Path(), {"Body", "Equip", "Item", "Map", "Effect", "Object"}));
        AddComponent(m_kinds);
        g_dwMyID = SOMEONE_ELSE;
        g_bSpiritGuide = 0;  // the spirit companion is not part of this picture
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_hWnd, W, H, 0, 0), 1);
        g_pScene = m_pScene;
        // The one shared catalogue, which the World hands the character.
        m_pItems = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        ASSERT_NE(m_pItems, nullptr);
        ASSERT_EQ(m_pItems->Load("Item/ItemInfo.dat"), 1);
        g_pCharacterState = new CCharacterState;
        ASSERT_EQ(g_pCharacterState->Load("Body/Character.pkz"), 1);
        m_pCamera = MakeComponentAs<Camera>("Camera");
        ASSERT_NE(m_pCamera, nullptr);
        m_pWorld = MakeComponentAs<World>("World");
        ASSERT_NE(m_pWorld, nullptr);
        m_pWorld->Init(m_pScene, m_pCamera);
        m_pCamera->SetWorld(m_pWorld);
        ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1) << m_pWorld->GetLastLog();
        m_pWorld->SetClock(12, 0, 60000);  // noon: the square in daylight
    }
    void TearDown() override {
        if (m_pWorld) m_pWorld->Release();
        ReleaseBoundBoxModels();
        if (m_pCamera) m_pCamera->Release();
        if (m_pItems) m_pItems->Release();
        delete std::exchange(g_pCharacterState, nullptr);
        g_pScene = nullptr;
        if (m_pScene) m_pScene->Release();
        RemoveComponent(m_kinds);
        g_dwMyID = 0;
        g_bSpiritGuide = 1;
        RenderFixture::TearDown();
    }

    // The walker made by the World at a cell, with myId as the own character's id.
    ICreature* MakeWalker(DWORD myId, int x, int y) {
        g_dwMyID = myId;
        InfoCharacter info;
        std::snprintf(info.szName, sizeof info.szName, "%s", "Walker");
        info.wLook = HAIR;
        info.wFace = FACE;
        info.nX = x;
        info.nY = y;
        info.btSpeed = 30;
        m_pWorld->CreateCharacter(WALKER, &info);
        return m_pWorld->FindCharacter(WALKER);
    }

    // The frame of the World as the camera sees it now.
    const std::vector<uint32_t>& Draw() {
        m_pCamera->Apply();
        EXPECT_NE(m_pScene->BeginScene(), 0);
        m_pWorld->Render();
        m_pScene->EndScene();
        Frame();
        return m_frame;
    }
    // The screen point of a world point for the camera applied last, kept inside the frame.
    std::pair<int, int> ScreenPoint(const Vector3& world) {
        const Vector3 s = m_pScene->WorldToScreen(world);
        return {std::clamp(static_cast<int>(s.x), 0, W - 1), std::clamp(static_cast<int>(s.y), 0, H - 1)};
    }
    // Pixels around the point (5 x 5) that differ between two frames.
    static int DifferAround(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::pair<int, int> at) {
        int differ = 0;
        for (int y = std::max(0, at.second - 2); y <= std::min(H - 1, at.second + 2); ++y)
            for (int x = std::max(0, at.first - 2); x <= std::min(W - 1, at.first + 2); ++x)
                differ += Rgb(a, W, x, y) != Rgb(b, W, x, y);
        return differ;
    }

    support::WorkFolder m_folder{"vd-character-shot"};
    support::PackageScope m_world{"World"}, m_camera{"Camera"}, m_catalogue{"ItemInfoMgr"};
    const ComponentInfo m_kinds[2] = {{"Character", CCharacter::Create}, {nullptr, nullptr}};
    Scene* m_pScene = nullptr;
    ItemInfoMgr* m_pItems = nullptr;
    Camera* m_pCamera = nullptr;
    World* m_pWorld = nullptr;
};

// The own character (its light, its shadow, its walk checked against the zone's cells) and another one.
TEST_F(CharacterWalkShot, AWalkingCharacterIsDrawnWhereItStandsAndMovesOnScreen) {
    // The camera follows the square from behind; the frame without anyone in it comes first.
    const Vector3 square(250.5f, 250.5f, 0.0f);
    m_pWorld->LoadLight("Light.txt");
    m_pWorld->GetTerrain()->SetViewPosition(square);
    m_pCamera->ResetView(square);
    m_pCamera->Update(1000);
    const std::vector<uint32_t> empty = Draw();

    for (DWORD myId : {WALKER, SOMEONE_ELSE}) {
        SCOPED_TRACE(myId == WALKER ? "own character" : "another character");
        ICreature* walker = MakeWalker(myId, 250, 250);
        ASSERT_NE(walker, nullptr) << m_folder.ErrLog();
        ASSERT_NE(dynamic_cast<CCharacter*>(walker), nullptr);

        // A few steps to the side, across the camera's view.
        const Vector3 goal(253.5f, 250.5f, 0.0f);
        ASSERT_EQ(walker->WalkTo(&goal), 1);
        for (int i = 0; i < 5; ++i) m_pWorld->Update(33);
        const Vector3 first = walker->GetPosition();
        const std::vector<uint32_t> shotA = Draw();
        const auto atA = ScreenPoint(first + Vector3(0, 0, 1.0f));
        for (int i = 0; i < 20; ++i) m_pWorld->Update(33);
        const Vector3 second = walker->GetPosition();
        const std::vector<uint32_t> shotB = Draw();
        const auto atB = ScreenPoint(second + Vector3(0, 0, 1.0f));

        EXPECT_GT(second.x - first.x, 1.0f) << first.x << " " << second.x;
        EXPECT_EQ(walker->GetState(), CREATURE_MOVE);
        // The body at its screen point, over the empty square, in both frames; and it has left the first point.
        EXPECT_GT(DifferAround(empty, shotA, atA), 5) << atA.first << "," << atA.second;
        EXPECT_GT(DifferAround(empty, shotB, atB), 5) << atB.first << "," << atB.second;
        EXPECT_GT(std::abs(atB.first - atA.first), 5);
        EXPECT_GT(DifferAround(shotA, shotB, atA), 5);
        EXPECT_EQ(m_folder.ErrLog(), "");

        m_pWorld->RemoveCharacter(WALKER);
        m_pWorld->Update(0);
        EXPECT_EQ(m_pWorld->FindCharacter(WALKER), nullptr);
    }
}

// The town's ground in the zone's light: the square's paint by day (the zone's light file as the game
// loads it), darker at midnight.
TEST_F(CharacterWalkShot, TheTownsGroundIsDrawnInItsColourByDayAndDarkerAtNight) {
    m_pWorld->LoadLight("Light.txt");
    const Vector3 square(250.5f, 250.5f, 0.0f);
    // The game keeps the terrain's view on the player; the ground is drawn round it.
    ASSERT_NE(m_pWorld->GetTerrain(), nullptr);
    m_pWorld->GetTerrain()->SetViewPosition(square);
    m_pCamera->ResetView(square);
    m_pCamera->Update(1000);
    const std::vector<uint32_t> noon = Draw();
    const auto at = ScreenPoint(square);
    const uint32_t day = Rgb(noon, W, at.first, at.second);
    const int r = (day >> 16) & 0xFF, g = (day >> 8) & 0xFF, b = day & 0xFF;
    // The square is paved in a sandy brown (0xA89878).
    EXPECT_GT(r + g + b, 150) << std::hex << day;
    EXPECT_GT(r, b) << std::hex << day;
    EXPECT_GE(g, b) << std::hex << day;
    m_pWorld->SetClock(0, 0, 60000);
    m_pWorld->Update(16);
    const std::vector<uint32_t> midnight = Draw();
    const uint32_t night = Rgb(midnight, W, at.first, at.second);
    EXPECT_LT(((night >> 16) & 0xFF) + ((night >> 8) & 0xFF) + (night & 0xFF), r + g + b) << std::hex << night;
    EXPECT_EQ(m_folder.ErrLog(), "");
}

// Behind the town the sky of the hour, as the ground has its light: blue at noon, a warm glow at dusk,
// dark at midnight (the top of the frame, above the ground the World draws).
TEST_F(CharacterWalkShot, BehindTheTownTheSkyFollowsTheDayLight) {
    m_pWorld->LoadLight("Light.txt");
    const Vector3 square(250.5f, 250.5f, 0.0f);
    m_pWorld->GetTerrain()->SetViewPosition(square);
    m_pCamera->ResetView(square);
    m_pCamera->Update(1000);
    // The sky a frame sets is what the next one begins with.
    auto sky = [&](BYTE hour) {
        m_pWorld->SetClock(hour, 0, 60000);
        m_pWorld->Update(16);
        Draw();
        const std::vector<uint32_t>& frame = Draw();
        return Rgb(frame, W, W / 2, 0);
    };
    const uint32_t noon = sky(12), dusk = sky(18), midnight = sky(0);
    auto sum = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    EXPECT_GT(sum(noon), 0x1C0u) << std::hex << noon;
    EXPECT_GT(noon & 0xFF, (noon >> 16) & 0xFF) << std::hex << noon;  // blue
    EXPECT_GT((dusk >> 16) & 0xFF, dusk & 0xFF) << std::hex << dusk;  // red
    EXPECT_LT(sum(midnight), 0x60u) << std::hex << midnight;
    EXPECT_NE(midnight & 0xFFFFFF, 0u) << "not black";
    EXPECT_EQ(m_folder.ErrLog(), "");
}

// The lake south-east of the square with its footbridge: the deck in its wood over the blue water, also
// where a wide water tile reaches into the view from outside it.
TEST_F(CharacterWalkShot, TheFootbridgeIsDrawnOverTheLakesWater) {
    m_pWorld->LoadLight("Light.txt");
    const Vector3 lake(352.5f, 160.5f, 0.8f);
    m_pWorld->GetTerrain()->SetViewPosition(lake);
    m_pCamera->ResetView(lake);
    m_pCamera->Update(1000);
    const std::vector<uint32_t> frame = Draw();
    const auto deck = ScreenPoint(lake);
    const auto water = ScreenPoint(Vector3(347.5f, 160.5f, -0.4f));
    const uint32_t wood = Rgb(frame, W, deck.first, deck.second), blue = Rgb(frame, W, water.first, water.second);
    EXPECT_GT((wood >> 16) & 0xFF, wood & 0xFF) << std::hex << wood;
    EXPECT_GT(blue & 0xFF, (blue >> 16) & 0xFF) << std::hex << blue;
    EXPECT_EQ(m_folder.ErrLog(), "");
}

// The road north of the square by the clock, with start-up's ambient on the scene: at noon its paint in
// the sun, at midnight the night's light alone (its ambient and the moon from above, the lamps far off),
// and with the own character there its light round it, fading with distance.
TEST_F(CharacterWalkShot, AtMidnightTheTownsGroundIsInTheNightsLightAndTheOwnLightAroundThePlayer) {
    m_pScene->SetAmbientLight(0.8f, 0.8f, 0.8f);
    m_pWorld->LoadLight("Light.txt");
    const uint32_t ROAD = 0x9A8A6A;
    const Vector3 MOON = Vector3(-0.3f, 0.4f, -1.0f).Normalized();  // the night line of the staged light
    for (DWORD myId : {SOMEONE_ELSE, WALKER}) {
        SCOPED_TRACE(myId == WALKER ? "own character" : "another character");
        ICreature* walker = MakeWalker(myId, 250, 200);
        ASSERT_NE(walker, nullptr) << m_folder.ErrLog();
        const Vector3 at = walker->GetPosition();
        m_pWorld->GetTerrain()->SetViewPosition(at);
        m_pCamera->ResetView(at);
        m_pCamera->Update(1000);
        // Beside the feet, and 8 cells ahead along the road.
        const Vector3 near = at + Vector3(1.5f, -1.0f, 0.0f), ahead = at + Vector3(1.5f, 8.0f, 0.0f);
        std::vector<uint32_t> frames[2];
        for (int i = 0; i < 2; ++i) {
            m_pWorld->SetClock(i == 0 ? 12 : 0, 0, 60000);
            m_pWorld->Update(16);
            frames[i] = Draw();
        }
        auto pixel = [&](int frame, const Vector3& where) {
            const auto p = ScreenPoint(where);
            return Rgb(frames[frame], W, p.first, p.second);
        };
        for (const Vector3& where : {near, ahead}) EXPECT_EQ(pixel(0, where), ROAD) << std::hex << pixel(0, where);
        // Midnight's light on flat ground.
        m_pWorld->SetClock(0, 0, 60000);
        m_pWorld->Update(16);
        const uint32_t ambient = m_pWorld->GetAmbientColour(), moon = m_pWorld->GetSunColour();
        uint32_t night = 0;
        for (int shift : {16, 8, 0}) {
            const float light = (Channel(ambient, shift) + Channel(moon, shift) * -MOON.z) / 255.0f;
            night |= static_cast<uint32_t>(Channel(ROAD, shift) * std::min(light, 1.0f)) << shift;
        }
        const uint32_t farOff = pixel(1, ahead), close = pixel(1, near);
        if (myId == SOMEONE_ELSE) {
            for (int shift : {16, 8, 0}) {
                EXPECT_NEAR(Channel(farOff, shift), Channel(night, shift), 8) << std::hex << farOff << " " << night;
                EXPECT_NEAR(Channel(close, shift), Channel(night, shift), 8) << std::hex << close << " " << night;
            }
        } else {
            EXPECT_GT(Brightness(close), Brightness(farOff) + 60) << std::hex << close << " " << farOff;
            EXPECT_LT(Brightness(farOff), Brightness(night) + 90) << std::hex << farOff << " " << night;
            EXPECT_LT(Brightness(close), Brightness(ROAD)) << std::hex << close;
        }
        m_pWorld->RemoveCharacter(WALKER);
        m_pWorld->Update(0);
    }
    EXPECT_EQ(m_folder.ErrLog(), "");
}

}  // namespace
}  // namespace render_test
