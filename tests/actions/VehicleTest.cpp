// The mount: where it stands, the model its type shares with the other mounts of that type, its sound
// and action, how the rider updates and draws it, footsteps in water, and every way Init can fail.
#include <memory>

#include "ActionTestSupport.h"
#include "Common/Interface/World.h"
#include "creatures/Creature.h"
#include "creatures/Vehicle.h"
#include "support/CreatureDoubles.h"
#include "support/StandInCreature.h"

namespace actions_test {
namespace {

// What the "Model" and "SoundObject3D" kinds of the tests make, and how they fail.
struct MadeParts {
    support::ModelCount models;
    bool refuseModel = false;
    bool refuseSound = false;
};
// Global because the makers below are plain functions handed over as pointers without arguments,
// so they cannot reach the fixture.
MadeParts g_made;

IComponent* MakeModel() {
    return g_made.refuseModel ? nullptr : new support::CountedModel<LengthModel>(g_made.models);
}
IComponent* MakeSound() { return g_made.refuseSound ? nullptr : new Emitter; }

// A creature that can ride.
class Rider : public support::StandInCreature {
public:
    using CCreature::m_pVehicle;
    using CCreature::m_pWorld;
};

// Puts the doubles and standard tables in place and checks afterwards that no model is left. Tests
// hold their mounts in locals, which end before TearDown runs, so a model still live there was
// never given back by its holder.
class VehicleTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        g_made = MadeParts{};
        AddComponent(m_partKinds);
        UseStandardTables();
        m_world.Returns("GetHeight", 2.5f);
    }
    void TearDown() override {
        RemoveComponent(m_partKinds);
        EXPECT_EQ(g_made.models.live, 0);
        ActionFixture::TearDown();
    }
    // A mount of that type on cell (10, 3) unless told otherwise. The check inside is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value, so after a failure the
    // test goes on with the half-built mount.
    std::unique_ptr<CVehicle> Mount(WORD type, int x = 10, int y = 3) {
        auto pVehicle = std::unique_ptr<CVehicle>(new CVehicle);
        InfoVehicle info;
        info.wType = type;
        info.x = x;
        info.y = y;
        EXPECT_EQ(pVehicle->Init(&m_world, 0, &info), 1) << type;
        return pVehicle;
    }
    Emitter* SoundOf(const CVehicle& vehicle) const { return static_cast<Emitter*>(vehicle.GetSound()); }

    const ComponentInfo m_partKinds[3] = {{"Model", MakeModel}, {"SoundObject3D", MakeSound}, {nullptr, nullptr}};
    RecordingWorld m_world{support::Calls(), "world."};
};

TEST_F(VehicleTest, StandsOnTheCentreOfTheRidersCell) {
    Rider rider;
    rider.m_pWorld = &m_world;
    // Neither coordinate is at a centre: 10.7 and 3.2 lie in cell (10, 3), whose centre is (10.5,
    // 3.5). The height 0 gives way to the world's 2.5.
    const Vector3 position(10.7f, 3.2f, 0.0f);
    rider.SetPosition(&position);
    // A moving rider, so that the STAND expected after mounting shows a change and not the
    // starting state.
    rider.SetState(CREATURE_MOVE);
    InfoVehicle info;
    info.wType = 2;
    rider.Mount(&info);
    ASSERT_NE(rider.m_pVehicle, nullptr);
    EXPECT_TRUE(rider.IsMounted());
    EXPECT_EQ(rider.GetState(), CREATURE_STAND);
    const CVehicle& vehicle = *rider.m_pVehicle;
    EXPECT_EQ(vehicle.m_vPosition, Vector3(10.5f, 3.5f, 2.5f));
    EXPECT_EQ(vehicle.m_vPrevPosition, vehicle.m_vPosition);
    EXPECT_EQ(vehicle.m_qRotation, Vector3(0.0f, 1.0f, 0.0f).GetQuaternion());
    // An exact list: the emitter is placed before the model loads, and one further logged call
    // would fail the test.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{
                                 "sound.SetPosition({10.5,3.5,2.5})",
                                 "model.Load(Vehicle,horse_2.mod)",
                             }));
    // The mount's action plays block 1 of the rider kind's set, on the mount's model and emitter.
    const CVehicleAction* pAction = vehicle.GetActionMgr();
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->GetKind(), 0);
    EXPECT_EQ(pAction->GetMode(), 1);
    EXPECT_EQ(pAction->GetMotion()->dwBodyAnimation, 40u);
    rider.Dismount();
    EXPECT_EQ(rider.m_pVehicle, nullptr);
    EXPECT_EQ(m_folder.ErrLog(), "");
}

TEST_F(VehicleTest, MountsOfOneTypeShareTheirModelAndTheLastGivesItBack) {
    auto first = Mount(2);
    auto second = Mount(2);
    auto other = Mount(3);
    EXPECT_EQ(g_made.models.made, 2);
    ASSERT_EQ(first->GetModel(), second->GetModel());
    EXPECT_NE(first->GetModel(), other->GetModel());
    EXPECT_EQ(first->GetModel()->GetRefCount(), 2);

    Model* pShared = first->GetModel();
    // The count goes from 2 to 1 here, back to 2 with third, and to 0 once second and third are
    // gone.
    first.reset();
    EXPECT_EQ(pShared->GetRefCount(), 1);
    auto third = Mount(2);  // the type's entry stayed
    EXPECT_EQ(third->GetModel(), pShared);
    EXPECT_EQ(g_made.models.made, 2);

    second.reset();
    third.reset();
    EXPECT_EQ(g_made.models.live, 1);
    auto fourth = Mount(2);  // the last holder removed the entry: a model of its own
    EXPECT_EQ(g_made.models.made, 3);
}

TEST_F(VehicleTest, TypesWithoutAModelOfTheirOwnShowTheFirstHorse) {
    const std::pair<WORD, const char*> cases[] = {
        {1, "horse_1.mod"}, {2, "horse_2.mod"}, {3, "horse_3.mod"}, {0, "horse_1.mod"}, {4, "horse_1.mod"},
        {9, "horse_1.mod"},
    };
    // The error log is not cleared between cases, so the count runs on: 0 for types 1 to 3, then
    // 1, 2 and 3 after types 0, 4 and 9.
    int unknown = 0;
    for (auto [type, file] : cases) {
        m_log.Clear();
        auto vehicle = Mount(type);
        EXPECT_TRUE(m_log.Has(std::string("model.Load(Vehicle,") + file + ")")) << type;
        if (type < 1 || type > 3) ++unknown;
        EXPECT_EQ(CountLog("dwType < 6 && dwType >= 0"), unknown) << type;
    }
}

TEST_F(VehicleTest, AFailedInitReturns0AndTheHalfBuiltMountEndsCleanly) {
    const std::string noModel =
        "!\"Vehicle \xb8\xf0\xb5\xa8\xc0\xbb \xc0\xd0\xbe\xee \xbf\xc3\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.\"";
    const std::string noMemory = "!\"\xb8\xde\xb8\xf0\xb8\xae \xc7\xd2\xb4\xe7 \xbd\xc7\xc6\xd0\"";
    const std::string loadFailed = "!\"\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0\"";
    enum Failure { NO_DATA, NO_WORLD, NO_SOUND, NO_MODEL, NO_LOAD, NO_ACTION };
    struct Case {
        Failure failure;
        std::vector<std::string> log;
    };
    // The expected lines in the order they are logged. The two model failures first log their own
    // cause and then the same closing line.
    const Case cases[] = {
        {NO_DATA, {"pData"}},
        {NO_WORLD, {"m_pWorld"}},
        {NO_SOUND, {"m_pSound"}},
        {NO_MODEL, {noMemory, noModel}},
        {NO_LOAD, {loadFailed, noModel}},
        {NO_ACTION, {"m_pActionMgr"}},
    };
    for (const Case& c : cases) {
        ClearErrLog();
        g_made = MadeParts{};
        g_made.refuseSound = c.failure == NO_SOUND;
        g_made.refuseModel = c.failure == NO_MODEL;
        g_made.models.loadsFail = c.failure == NO_LOAD;
        {
            // The block ends the mount before the count of live models is read, so its destructor
            // is tested on each half-built state too.
            std::unique_ptr<CVehicle> pVehicle(new CVehicle);
            InfoVehicle info;
            info.wType = 1;
            // Set only once the mount itself exists, so the failure falls inside Init; -1 lifts it
            // again before the checks that follow need memory.
            if (c.failure == NO_ACTION) GlobalMemory.SetFailAfter(0);
            const BOOL result = pVehicle->Init(c.failure == NO_WORLD ? nullptr : &m_world, 0,
                                               c.failure == NO_DATA ? nullptr : &info);
            GlobalMemory.SetFailAfter(-1);
            EXPECT_EQ(result, 0) << c.failure;
            EXPECT_EQ(LogTexts(), c.log) << c.failure;
            // A failed mount still takes the calls a rider makes each frame, with whichever part
            // is missing.
            EXPECT_EQ(pVehicle->Update(16), 1);
            pVehicle->Render();
        }
        EXPECT_EQ(g_made.models.live, 0) << c.failure;
    }
    // A mount that failed for want of a model leaves no cache entry behind.
    g_made = MadeParts{};
    // The counts start from 0 again, so one model made means this mount built its own; a leftover
    // entry for type 1 would have left the count at 0.
    auto vehicle = Mount(1);
    EXPECT_EQ(g_made.models.made, 1);
}

TEST_F(VehicleTest, TheRiderUpdatesAndDrawsItOnTheRidersClock) {
    auto vehicle = Mount(1);
    CVehicleAction* pAction = vehicle->GetActionMgr();
    auto* pModel = static_cast<LengthModel*>(vehicle->GetModel());
    pModel->Returns("Render", 1);
    pAction->SetRow(6);
    vehicle->m_vPosition = Vector3(11.0f, 4.0f, 1.0f);
    vehicle->m_qRotation = Quaternion{0.0f, 0.0f, 1.0f, 0.0f};
    // Update does not advance this clock: after Update(16) the frame is still 120, not 136, since
    // moving it on is the rider's task.
    pAction->m_dwClock = 120;
    m_log.Clear();
    m_log.Ignore({"model.SetAnimation"});
    EXPECT_EQ(vehicle->Update(16), 1);
    EXPECT_EQ(vehicle->GetFrame(), 120);
    EXPECT_EQ(vehicle->Render(), 1);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{
                                 "sound.SetPosition({11,4,1})",
                                 "model.SetTransform({11,4,1},{0,0,1,0})",
                                 "model.Render(120,1,1)",
                             }));
    EXPECT_EQ(pModel->Current(), "{10,19,10,42}");
    // 300 is the length of the motion in row 6, so 300 + 0 reaches the end and the record changes
    // from frames 10 to 19 to frame 19 alone.
    pAction->m_dwClock = 300;
    vehicle->Update(0);
    EXPECT_EQ(RecordText(pAction->GetAction()), "{19,19,1,42}");
}

TEST_F(VehicleTest, FootstepsPlayInPhase1EveryAnimationLengthAndWadeInWater) {
    struct Case {
        float height;
        const char* sound;
    };
    // Ground at 2.5 gives the hoof sound, ground below 0 the water one.
    for (const Case& c : {Case{2.5f, "hoof.wav"}, Case{-0.5f, "etc_nul_0012.wav"}}) {
        m_world.Returns("GetHeight", c.height);
        // A new mount for each height starts with a new timer, but both phases run on the same
        // mount, which is what carries the 1000 ms of phase 0 into phase 1.
        auto vehicle = Mount(1);
        CVehicleAction* pAction = vehicle->GetActionMgr();
        pAction->SetRow(2);
        for (int phase : {0, 1}) {
            m_log.Clear();
            pAction->SetPhase(static_cast<BYTE>(phase));
            std::vector<int> steps;
            for (int frame = 1; frame <= 10; ++frame) {
                const size_t mark = m_log.Size();
                vehicle->Update(100);
                for (const std::string& line : m_log.Since(mark))
                    if (line.rfind("sound.Play(", 0) == 0) {
                        EXPECT_EQ(line, std::string("sound.Play(") + c.sound + ",1,30)");
                        steps.push_back(frame);
                    }
            }
            // Phase 0 never steps; the walking loop (400 long) steps as soon as the timer, which ran on
            // through phase 0, has reached its length, then every fourth frame of 100 ms.
            EXPECT_EQ(steps, phase == 1 ? (std::vector<int>{1, 5, 9}) : std::vector<int>{}) << c.height;
        }
    }
}

}  // namespace
}  // namespace actions_test
