// The companion base: its place beside the owner, the follow step and the curve flight, and drawing.
#include <cmath>

#include "Common/Interface/Model.h"
#include "CompanionTestSupport.h"

namespace companions_test {
namespace {

class COpenHelper : public CHelper {
public:
    using CHelper::m_dwIdleTime;
    using CHelper::m_fCurveT;
    using CHelper::m_fMoveSpeed;
    using CHelper::m_pModel;
    using CHelper::m_vCurve;
    using CHelper::m_vRestPoint;
};

using HelperTest = CompanionFixture;

// Compares axis by axis, so the tolerance bounds each coordinate and not the distance. Failures
// are reported from these lines; the SCOPED_TRACE of a calling loop tells which case was running.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The rest place is one unit along x from the owner and 1.2 above its ground: (2, 3, 0.5) gives
// (3, 3, 1.7). The three owner coordinates differ, so a mixed-up axis would show.
TEST_F(HelperTest, InitPlacesItBesideTheOwnerAboveItsGround) {
    m_pOwner->Place(2, 3, 0.5f);
    COpenHelper helper;
    ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);
    ExpectNear(helper.GetPosition(), {3, 3, 1.7f}, 1e-6f);
    EXPECT_EQ(helper.m_vRestPoint, helper.GetPosition());
    EXPECT_EQ(helper.GetFacing(), Vector3(0, 0, 1).GetQuaternion());
    EXPECT_EQ(helper.GetState(), HELPER_IDLE);
    EXPECT_EQ(helper.m_fMoveSpeed, 1.5f);
    EXPECT_EQ(helper.GetKind(), 0);
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(HelperTest, InitWithoutTheSceneFailsAndMissingArgumentsAreLogged) {
    g_pScene = nullptr;
    COpenHelper helper;
    EXPECT_EQ(helper.Init(nullptr, nullptr), 0);
    // A failed argument check logs its own text and lets Init run on, which is why the missing
    // scene is still reported after both missing arguments. The order of the entries is part of
    // the check.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"pWorld", "pCreature", "pCreature", "!\"Not Found Scene\""}));
    EXPECT_EQ(helper.Update(100), 1);  // without an owner nothing happens
}

struct FollowCase {
    float fDistance;       // horizontal, from the companion to the owner
    DWORD dwElapsed;
    int nState;            // after one update
    float fMoved;          // along the line
};

TEST_F(HelperTest, FollowsOnlyAnOwnerMoreThanFourUnitsAwayAndStepsTwicePerUpdate) {
    // The limit of four is exclusive, hence the pair 4.0 and 4.01. At 1.5 units per second, 100 ms
    // makes a step of 0.15, and two steps make 0.3.
    const FollowCase cases[] = {
        {4.0f, 100, HELPER_IDLE, 0.0f},
        {4.01f, 100, HELPER_FOLLOW, 0.3f},   // 1.5 units per second, two steps
        {10.0f, 1000, HELPER_FOLLOW, 3.0f},
        {5.0f, 2000, HELPER_FOLLOW, 5.2f},   // the second step passes the owner by 0.2
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.fDistance);
        m_pOwner->Place(0, 0, 0);
        COpenHelper helper;
        ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);  // at (1, 0, 1.2)
        // The companion already stands at x = 1, so that 1 is added to make fDistance the gap
        // between the two. With y at 0 the whole move shows in x.
        m_pOwner->Place(1 + c.fDistance, 0, 0);
        EXPECT_EQ(helper.Update(c.dwElapsed), 0);
        EXPECT_EQ(helper.GetState(), c.nState);
        ExpectNear(helper.GetPosition(), {1 + c.fMoved, 0, 1.2f});
    }
}

TEST_F(HelperTest, KeepsFollowingUntilWithinOneAndAHalf) {
    COpenHelper helper;
    ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);
    // Following starts above 4 and stops within 1.5. After 16 steps the gap is 4.01 - 2.40 = 1.61,
    // still too wide; the 17th leaves 1.46. Steps 17 and 18 share the ninth update, which ends
    // idle and so is not counted by the loop.
    m_pOwner->Place(-3.01f, 0, 0);  // 4.01 from (1, 0)
    int nUpdates = 0;
    while (helper.Update(100) == 0 && helper.GetState() == HELPER_FOLLOW && nUpdates < 100) ++nUpdates;
    EXPECT_EQ(nUpdates, 8);  // 17 steps of 0.15, then the 18th finds it within 1.5
    EXPECT_EQ(helper.GetState(), HELPER_IDLE);
    ExpectNear(helper.GetPosition(), {-3.01f + 1.46f, 0, 1.2f});
    // Facing along the way it came: toward the owner, down to its ground.
    EXPECT_NEAR(helper.GetFacing().GetDirection().x, -1.46f / std::hypot(1.46f, 1.2f), 1e-4f);
}

TEST_F(HelperTest, TheHeightFollowsTheOwnersGroundInEveryUpdate) {
    COpenHelper helper;
    ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);
    // One unit across is too near to follow, so this covers the height of an idle companion: 3 +
    // 1.2 = 4.2. The second placing covers a following one: -1 + 1.2 = 0.2.
    m_pOwner->Place(0, 0, 3);
    helper.Update(10);
    EXPECT_FLOAT_EQ(helper.GetPosition().z, 4.2f);
    m_pOwner->Place(10, 0, -1);
    helper.Update(10);
    EXPECT_EQ(helper.GetState(), HELPER_FOLLOW);
    EXPECT_FLOAT_EQ(helper.GetPosition().z, 0.2f);
}

// Ten updates of 100 ms make the idle timer 1000; the eleventh draws.
void IdleTenUpdates(COpenHelper& helper) {
    for (int i = 0; i < 10; ++i) {
        helper.Update(100);
        // A failing ASSERT leaves this helper function but not the test that called it, so the
        // caller runs on with a companion in the wrong state.
        ASSERT_EQ(helper.GetState(), HELPER_IDLE);
    }
}

TEST_F(HelperTest, TheIdleDrawHappensOnceAndRestartsTheTimerWhetherOrNotItFlies) {
    // The draw is scaled to 0..9 and a flight starts from 7 up, three values in ten. A raw draw of
    // 22937 gives 6 and stays; 22938 gives 7 and flies.
    const unsigned seedStays = SeedWhoseFirstDraw(10, [](int v) { return v < 7; });
    const unsigned seedFlies = SeedWhoseFirstDraw(10, [](int v) { return v >= 7; });
    for (const unsigned seed : {seedStays, seedFlies}) {
        SCOPED_TRACE(seed);
        COpenHelper helper;
        ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);
        Common::srand(seed);
        IdleTenUpdates(helper);
        // Nothing drawn before: the generator is still at the seed.
        const std::vector<int> values = RandomValues(seed, 14);
        Common::srand(seed);
        helper.Update(100);
        // The timer reads 100 and not 0 because the eleventh update restarts it from 1000 and
        // still counts its own 100 ms.
        EXPECT_EQ(helper.m_dwIdleTime, 100u);
        EXPECT_EQ(helper.GetState(), seed == seedFlies ? HELPER_FLY : HELPER_IDLE);
        // One draw, plus four for each of the three random points of a new flight.
        EXPECT_EQ(Common::rand(), values[seed == seedFlies ? 13 : 1]);
    }
}

// The point near p of four draws, as the flight takes it.
Vector3 PointNear(const Vector3& p, const int* draws) {
    // The first draw picks the sign, negative from 16384 up, and the second one of ten sizes from
    // 0.3 to 1.2. Draws of 20000 and 16384 give -(0.3 + 0.1 x 5) = -0.8.
    auto offset = [](int sign, int steps) {
        return (sign * 2 / 32768 >= 1 ? -1.0f : 1.0f) * (0.3f + 0.1f * static_cast<float>(steps * 10 / 32768));
    };
    return {p.x + offset(draws[0], draws[1]), p.y + offset(draws[2], draws[3]), p.z};
}

TEST_F(HelperTest, AFlightFollowsTheCurveForNinetyNineStepsAndEndsAtTheHundredth) {
    m_pOwner->Place(5, 5, 2);
    COpenHelper helper;
    ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);
    const unsigned seed = SeedWhoseFirstDraw(10, [](int v) { return v >= 7; });
    Common::srand(seed);
    IdleTenUpdates(helper);
    const Vector3 vStart = helper.GetPosition();
    // Draw 0 decides for the flight. Draws 1 to 4 then make the end point, 5 to 8 the first
    // control point and 9 to 12 the second, so the end of the curve is drawn before its middle.
    const std::vector<int> draws = RandomValues(seed, 13);
    const Vector3 owner(5, 5, 2);
    const Vector3 rest = PointNear(owner, &draws[1]) + Vector3(0, 0, 1.2f);
    const Vector3 p1 = PointNear(owner, &draws[5]) + Vector3(0, 0, 1.2f);
    const Vector3 p2 = PointNear(owner, &draws[9]) + Vector3(0, 0, 1.2f);
    // A cubic Bezier curve from the start to the new rest point; p1 and p2 pull it aside without
    // lying on it in general.
    auto curve = [&](float t) {
        const float u = 1 - t;
        return vStart * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + rest * (t * t * t);
    };

    Common::srand(seed);
    helper.Update(100);  // starts the curve and takes its first two steps
    EXPECT_EQ(helper.m_vCurve[0], vStart);
    EXPECT_EQ(helper.m_vCurve[3], rest);
    EXPECT_EQ(helper.m_vRestPoint, rest);
    float t = 0.01f;
    t += 0.01f;
    ExpectNear(helper.GetPosition(), curve(t));
    // The starting update already took two steps and each later one takes a single step, so 97
    // more updates bring the count to 99. The update that ends the flight is left out by the
    // break.
    int nPositions = 2;
    Vector3 vPrevious = helper.GetPosition();
    while (helper.GetState() == HELPER_FLY && nPositions < 200) {
        helper.Update(100);
        if (helper.GetState() != HELPER_FLY) break;
        t += 0.01f;
        ++nPositions;
        ExpectNear(helper.GetPosition(), curve(t));
        // Only x and y of the point before are subtracted, so the full height remains as z of the
        // expected facing. vPrevious must hold that point until this check is done.
        const Vector3 vFacing = helper.GetPosition() - Vector3(vPrevious.x, vPrevious.y, 0);
        EXPECT_EQ(helper.GetFacing(), vFacing.GetQuaternion());
        vPrevious = helper.GetPosition();
    }
    EXPECT_EQ(nPositions, 99);
    EXPECT_EQ(helper.GetState(), HELPER_IDLE);
    // It stays at the last curve point, at the owner's height.
    EXPECT_EQ(helper.GetPosition().x, vPrevious.x);
    EXPECT_EQ(helper.GetPosition().y, vPrevious.y);
    EXPECT_FLOAT_EQ(helper.GetPosition().z, 3.2f);
}

TEST_F(HelperTest, AnOwnerWhoWalksOffDuringAFlightTurnsItIntoAFollow) {
    COpenHelper helper;
    ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);
    Common::srand(SeedWhoseFirstDraw(10, [](int v) { return v >= 7; }));
    IdleTenUpdates(helper);
    helper.Update(100);
    ASSERT_EQ(helper.GetState(), HELPER_FLY);
    m_pOwner->Place(20, 0, 0);
    helper.Update(100);
    EXPECT_EQ(helper.GetState(), HELPER_FOLLOW);
}

TEST_F(HelperTest, RendersItsModelAtItsPlaceAndLogsAMissingOne) {
    COpenHelper helper;
    ASSERT_EQ(helper.Init(&m_world, m_pOwner), 1);
    helper.Render();
    helper.Render();
    EXPECT_EQ(CountLogged("!\"Model Is Null\""), 2);

    helper.m_pModel.Reset(MakeComponentAs<Model>("Model"));
    // The elapsed time of the last Update is kept for drawing: these 40 ms come back as the first
    // argument of model.Render.
    helper.Update(40);
    support::Calls().Clear();
    helper.Render();
    EXPECT_EQ(Log().Lines(), (std::vector<std::string>{"model.SetWorldMatrix({})", "model.Render(40,1,1)"}));
}

}  // namespace
}  // namespace companions_test
