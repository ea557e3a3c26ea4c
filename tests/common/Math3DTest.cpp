#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Common/Math3D.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kEps = 1e-5f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, float eps = kEps) {
    EXPECT_NEAR(std::fabs(actual.Dot(expected)), 1.0f, eps)
        << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

TEST(Math3D, VectorArithmetic) {
    constexpr Vector3 a{1, 2, 3}, b{4, 5, 6};
    static_assert(a + b == Vector3{5, 7, 9});
    static_assert(b - a == Vector3{3, 3, 3});
    static_assert(a * 2.0f == Vector3{2, 4, 6} && 2.0f * a == a * 2.0f);
    static_assert(a.Dot(b) == 32.0f);
    static_assert(Vector3{1, 0, 0}.Cross({0, 1, 0}) == Vector3{0, 0, 1});
    Vector3 c = a;
    c += b;
    EXPECT_EQ(c, (Vector3{5, 7, 9}));
    EXPECT_TRUE(c != a);
    EXPECT_FALSE((Vector3{1, 2, 3}) != a);
    EXPECT_TRUE((Vector3{1, 2, 3.0001f}) != a);  // exact comparison
    EXPECT_FLOAT_EQ((Vector3{3, 4, 12}).Length(), 13.0f);
    ExpectNear(b / 2.0f, {2, 2.5f, 3});
    EXPECT_EQ(Vector3{}.Normalized(), Vector3{});
}

TEST(Math3D, RotateYTurnsAboutY) {
    Vector3 v{1, 0, 0};
    v.RotateY(kPi / 2);
    ExpectNear(v, {0, 0, -1});  // x toward -z: counter-clockwise seen from +y
    Vector3 w{0, 5, 0};
    w.RotateY(1.0f);
    ExpectNear(w, {0, 5, 0});
}

TEST(Math3D, AxisRotationsAreCounterClockwise) {
    ExpectNear(Quaternion().SetRotationZ(kPi / 2).Rotate({0, 1, 0}), {-1, 0, 0});
    ExpectNear(Quaternion().SetRotationX(kPi / 2).Rotate({0, 1, 0}), {0, 0, 1});
    ExpectNear(Quaternion().SetRotationY(kPi / 2).Rotate({0, 0, 1}), {1, 0, 0});
    ExpectNear(Quaternion::RotationZ(kPi / 2).GetDirection(), {-1, 0, 0});
}

TEST(Math3D, FacingQuaternions) {
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector3 direction;
        Quaternion rotation;
    } cases[] = {
        {{0, 1, 0}, {0, 0, 0, 1}},        // the default facing
        {{1, 0, 0}, {0, 0, -h, h}},       // a quarter turn clockwise about Z
        {{0, -1, 0}, {0, 0, 1, 0}},       // a half turn about Z
        {{-3, 0, 0}, {0, 0, h, h}},       // length does not matter
        {{0, 0, 1}, {h, 0, 0, h}},        // straight up: a tilt about X
        {{0, 0, -2}, {-h, 0, 0, h}},      // straight down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
        const Quaternion q = c.direction.GetQuaternion();
        ExpectSameRotation(q, c.rotation);
        EXPECT_NEAR(q.Length(), 1.0f, kEps);
    }
    EXPECT_EQ(Vector3{}.GetQuaternion(), Quaternion::Identity());
    EXPECT_EQ((Vector3{0, 1, 0}).GetQuaternion(), Quaternion::Identity());
}

// The cache answers what GetQuaternion gives for the direction asked now, down to the sign of a zero.
TEST(Math3D, HeadingCacheGivesTheRotationOfTheDirectionAskedNow) {
    const Vector3 directions[] = {{0, 0, 0},  {1, 0, 0}, {1, 0, 0},  {1, 0, -0.0f}, {0, -1, 0}, {0, -1, 0},
                                  {3, -4, 5}, {0, 0, 0}, {0, 0, -0.0f}, {1, 0, 1e-7f}, {0, 1, 0}};
    HeadingCache heading;
    for (const Vector3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        const Quaternion made = d.GetQuaternion(), cached = heading.Of(d);
        EXPECT_EQ(std::memcmp(&made, &cached, sizeof made), 0);
    }
    // A zero that turns negative turns the rotation's x with it.
    const Quaternion up = heading.Of({1, 0, 0});
    const Quaternion down = heading.Of({1, 0, -0.0f});
    EXPECT_NE(std::signbit(up.x), std::signbit(down.x));
}

// Directions that waver between two neighbours, come back after a third and walk legs as a step does:
// every answer is GetQuaternion's, bit for bit.
TEST(Math3D, HeadingCacheOfTwoDirectionsAnswersAsGetQuaternion) {
    const float below = std::nextafter(1.0f, 0.0f);
    std::vector<Vector3> directions = {{1, 0, 0}, {below, 0, 0}, {1, 0, 0}, {below, 0, 0}, {0, 1, 0}, {1, 0, 0},
                                       {below, 0, 0}, {-1, 0, 0}, {-below, 0, 0}, {-1, 0, 0}, {1, 0, 0},
                                       {0, 0, 0}, {0, 0, -0.0f}, {0, 0, 0}, {0.6f, 0.8f, 0}, {0.6f, 0.8f, -0.0f},
                                       {0.6f, 0.8f, 0}, {below, 0, 1e-7f}, {below, 0, 0}};
    // Legs from a point to a goal at a walker's step, the direction normalised from where it stands.
    const Vector3 legs[][2] = {{{238, 240.5f, 0}, {240, 240.5f, 0}}, {{240, 240.5f, 0}, {238, 240.5f, 0}},
                               {{10.5f, 20.5f, 1}, {17.25f, 3.5f, 2.5f}}, {{3, 3, 0}, {-4, 9, -1}}};
    for (const auto& leg : legs)
        for (Vector3 at = leg[0];;) {
            const Vector3 delta = leg[1] - at;
            const float length = delta.Length();
            if (length <= 0.1f) break;
            const Vector3 direction = delta * (1.0f / length);
            directions.push_back(direction);
            at = at + direction * std::min(0.099f, length);
        }
    HeadingCache heading;
    for (const Vector3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        const Quaternion made = d.GetQuaternion(), cached = heading.Of(d);
        EXPECT_EQ(std::memcmp(&made, &cached, sizeof made), 0);
    }
}

TEST(Math3D, GetDirectionInvertsGetQuaternion) {
    const Vector3 directions[] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1},
                                  {1, 1, 0}, {-2, 5, 0}, {3, -4, 5}, {-0.001f, -1, 0}, {0.2f, 0.1f, -7}};
    for (const Vector3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        ExpectNear(d.GetQuaternion().GetDirection(), d.Normalized());
    }
    // A facing about Z gives its direction back, and the direction gives the facing.
    for (float angle : {0.0f, 0.5f, 2.0f, -1.3f, 3.0f}) {
        const Quaternion q = Quaternion::RotationZ(angle);
        ExpectSameRotation(q.GetDirection().GetQuaternion(), q);
    }
}

TEST(Math3D, HamiltonProductFirstFactorOnTheLeft) {
    const Quaternion i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * i, (Quaternion{0, 0, -1, 0}));
    EXPECT_EQ(j * k, i);
    // a * b turns by b first: tilt up, then turn a quarter about Z.
    const Quaternion a = Quaternion::RotationZ(kPi / 2), b = Quaternion::RotationX(kPi / 2);
    ExpectNear((a * b).Rotate({0, 1, 0}), {0, 0, 1});
    ExpectNear((b * a).Rotate({0, 1, 0}), {-1, 0, 0});
    ExpectNear((a * b).Rotate({1, 0, 0}), a.Rotate(b.Rotate({1, 0, 0})));
    // A facing is B x R with B the default facing.
    const Quaternion facing = (Vector3{0, 1, 0}).GetQuaternion() * Quaternion::RotationZ(kPi);
    ExpectNear(facing.GetDirection(), {0, -1, 0});
}

TEST(Math3D, SetWorldRotatesThenTranslates) {
    Matrix4 world;
    world.SetWorld({10, 20, 30}, Quaternion::RotationZ(kPi / 2));
    ExpectNear((Vector3{0, 1, 0}) * world, {9, 20, 30});
    ExpectNear(world.TransformPoint({1, 0, 0}), {10, 21, 30});
    ExpectNear(world.TransformNormal({1, 0, 0}), {0, 1, 0});
    ExpectNear(world.GetTranslation(), {10, 20, 30});
    EXPECT_EQ(Matrix4::World({1, 2, 3}, {}), Matrix4::Translation({1, 2, 3}));
    // The rotation part agrees with the quaternion for any rotation.
    const Quaternion q = Vector3{3, -4, 5}.GetQuaternion();
    ExpectNear(Matrix4::Rotation(q).TransformPoint({0.3f, -2, 7}), q.Rotate({0.3f, -2, 7}));
}

TEST(Math3D, LocalMatrixMultipliesItsParentsFromTheLeft) {
    const Matrix4 parent = Matrix4::World({100, 0, 0}, Quaternion::RotationZ(kPi / 2));
    const Matrix4 local = Matrix4::World({0, 1, 0}, {});
    const Matrix4 world = local * parent;
    ExpectNear((Vector3{0, 0, 0}) * world, {99, 0, 0});  // the local offset turned by the parent
    ExpectNear((Vector3{1, 2, 3}) * world, ((Vector3{1, 2, 3}) * local) * parent);
    static_assert(Matrix4::Identity() * Matrix4::Translation({1, 2, 3}) == Matrix4::Translation({1, 2, 3}));
    EXPECT_EQ(Matrix4(), Matrix4::Identity());
}

// The row-at-a-time product gives the bits of the plain sums, which a constant expression still forms.
TEST(Math3D, ProductsAtRunTimeHaveTheBitsOfThePlainSums) {
    const Matrix4 cases[] = {
        Matrix4::World({100, -0.25f, 3}, Vector3{3, -4, 5}.GetQuaternion()),
        Matrix4::Scaling({2, 3, 4}) * Matrix4::World({5, -6, 7}, Vector3{1, 2, 3}.GetQuaternion()),
        Matrix4::Perspective(1.0f, 4.0f / 3.0f, 1.0f, 200.0f),
        Matrix4(1e-30f, -0.0f, 7, 1e30f, 0.1f, 0.2f, 0.3f, 0.4f, -1, -2, -3, -4, 1e-7f, 3e7f, -0.5f, 1),
    };
    for (const Matrix4& a : cases)
        for (const Matrix4& b : cases) {
            Matrix4 plain;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    plain.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
            const Matrix4 product = a * b;
            EXPECT_EQ(std::memcmp(&product, &plain, sizeof plain), 0);
        }
    constexpr Matrix4 folded = Matrix4::Translation({1, 2, 3}) * Matrix4::Scaling({2, 2, 2});
    static_assert(folded.m[3][0] == 2 && folded.m[3][2] == 6 && folded.m[0][0] == 2);
}

// A skeleton's products, a pair at a time and down a tree in place, give the bits of one product at a
// time, whichever path the processor takes.
TEST(Math3D, ASkeletonsProductsHaveTheBitsOfSingleProducts) {
    std::vector<Matrix4> a, b;
    for (int i = 0; i < 23; ++i) {
        const float f = static_cast<float>(i);
        a.push_back(Matrix4::World({f, -0.25f * f, 3e5f}, Vector3{3, -4, 5 + f}.GetQuaternion()));
        b.push_back(Matrix4::Scaling({1 + f, 1e-20f, -2}) * Matrix4::World({-f, 7, -0.0f}, Vector3{f, 2, -3}.GetQuaternion()));
    }
    std::vector<Matrix4> each(a.size());
    MultiplyEach(a.data(), b.data(), each.data(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const Matrix4 one = a[i] * b[i];
        EXPECT_EQ(std::memcmp(&each[i], &one, sizeof one), 0) << i;
    }
    // In place over the first factors, as a palette made over its posed matrices would be.
    std::vector<Matrix4> inPlace = a;
    MultiplyEach(inPlace.data(), b.data(), inPlace.data(), a.size());
    EXPECT_EQ(std::memcmp(inPlace.data(), each.data(), sizeof(Matrix4) * each.size()), 0);

    // A tree: roots, chains and a node with several children, each parent before its children.
    const int parents[23] = {-1, 0, 1, 2, 3, 4, 4, 6, 7, 8, 9, 4, 11, 12, 13, 14, 1, 16, 17, 1, 19, 20, -1};
    std::vector<Matrix4> down = b, expected = b;
    for (size_t i = 0; i < expected.size(); ++i)
        if (parents[i] >= 0) expected[i] = expected[i] * expected[static_cast<size_t>(parents[i])];
    MultiplyDown(down.data(), parents, down.size());
    for (size_t i = 0; i < down.size(); ++i) EXPECT_EQ(std::memcmp(&down[i], &expected[i], sizeof(Matrix4)), 0) << i;
    MultiplyEach(a.data(), b.data(), nullptr, 0);  // nothing to do
}

// The textbook spherical interpolation along the shorter arc, sin((1 - t) angle) / sin(angle) and
// sin(t angle) / sin(angle), a straight blend where the two nearly agree.
Quaternion ReferenceSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = a.Dot(b);
    Quaternion to = b;
    if (cosine < 0.0f) {
        cosine = -cosine;
        to = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa = 1.0f - t, wb = t;
    if (cosine < 0.9995f) {
        const float angle = std::acos(cosine);
        wa = std::sin((1.0f - t) * angle) / std::sin(angle);
        wb = std::sin(t * angle) / std::sin(angle);
    }
    return Quaternion{a.x * wa + to.x * wb, a.y * wa + to.y * wb, a.z * wa + to.z * wb, a.w * wa + to.w * wb}.Normalized();
}

// An arc worked out once, and Slerp, which follows one, interpolate as the textbook does: near and far
// pairs, the longer way round, the same rotation, and a pair close enough for a straight blend.
TEST(Math3D, AnArcInterpolatesAsSlerp) {
    const Quaternion a = Vector3{1, 2, 3}.GetQuaternion();
    const Quaternion pairs[][2] = {
        {a, a * Quaternion::RotationX(0.05f)},
        {a, a * Quaternion::RotationZ(2.5f)},
        {a, Quaternion{-a.x, -a.y, -a.z, -a.w} * Quaternion::RotationY(0.7f)},  // b's sign the far way
        {a, a},
        {a, a * Quaternion::RotationY(0.0005f)},
        {Quaternion::RotationZ(-3.0f), Quaternion::RotationZ(3.0f)},
    };
    for (const auto& [from, to] : pairs) {
        const QuaternionArc arc = QuaternionArc::Of(from, to);
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            const Quaternion q = arc.At(from, to, t), slerp = ReferenceSlerp(from, to, t);
            EXPECT_EQ(Quaternion::Slerp(from, to, t), q);
            EXPECT_NEAR(q.x, slerp.x, 2e-6f) << t;
            EXPECT_NEAR(q.y, slerp.y, 2e-6f) << t;
            EXPECT_NEAR(q.z, slerp.z, 2e-6f) << t;
            EXPECT_NEAR(q.w, slerp.w, 2e-6f) << t;
            EXPECT_NEAR(q.Length(), 1.0f, 1e-6f);
        }
        ExpectSameRotation(arc.At(from, to, 0.0f), from);
        ExpectSameRotation(arc.At(from, to, 1.0f), to);
    }
}

TEST(Math3D, InverseAndTranspose) {
    const Matrix4 m = Matrix4::Scaling({2, 3, 4}) * Matrix4::World({5, -6, 7}, Vector3{1, 2, 3}.GetQuaternion());
    bool ok = false;
    const Matrix4 inverse = m.Inverse(&ok);
    EXPECT_TRUE(ok);
    const Matrix4 product = m * inverse;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    Matrix4 singular = Matrix4::Scaling({1, 0, 1});
    EXPECT_EQ(singular.Inverse(&ok), Matrix4::Identity());
    EXPECT_FALSE(ok);
    const Matrix4 t = Matrix4::Translation({1, 2, 3}).Transpose();
    EXPECT_EQ(t.m[0][3], 1.0f);
    EXPECT_EQ(t.m[2][3], 3.0f);
}

TEST(Math3D, LookAtAndPerspective) {
    const Matrix4 view = Matrix4::LookAt({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
    ExpectNear((Vector3{0, 0, 0}) * view, {0, 0, 10});  // straight ahead
    ExpectNear((Vector3{1, -10, 0}) * view, {1, 0, 0});  // east is to the right looking north
    ExpectNear((Vector3{0, -10, 1}) * view, {0, 1, 0});  // up is up
    const Matrix4 projection = Matrix4::Perspective(kPi / 2, 1.0f, 1.0f, 100.0f);
    ExpectNear(projection.TransformCoord({0, 0, 1}), {0, 0, 0});
    ExpectNear(projection.TransformCoord({0, 0, 100}), {0, 0, 1});
    ExpectNear(projection.TransformCoord({10, 10, 10}), {1, 1, 90.0f / 99.0f});
}

Frustum CameraFrustum() {
    Frustum frustum;
    frustum.Set(Matrix4::LookAt({0, -10, 2}, {0, 0, 2}, {0, 0, 1}), Matrix4::Perspective(kPi / 2, 4.0f / 3.0f, 1.0f, 100.0f));
    return frustum;
}

TEST(Math3D, FrustumCheckSphere) {
    const Frustum frustum = CameraFrustum();
    struct Case {
        Vector3 centre;
        float radius;
        int inside;
    } cases[] = {
        {{0, 0, 2}, 1.0f, 1},      // straight ahead
        {{0, -20, 2}, 1.0f, 0},    // behind the camera
        {{0, -9.5f, 2}, 1.0f, 1},  // before the near plane, reaching over it
        {{0, 200, 2}, 1.0f, 0},    // beyond the far plane
        {{0, 89, 2}, 1.0f, 1},     // just inside the far plane
        {{50, 0, 2}, 1.0f, 0},     // far to the right
        {{50, 0, 2}, 40.0f, 1},    // large enough to reach in
        {{-14, 0, 2}, 1.0f, 1},    // inside the left edge (half width 10 x 4/3 at depth 10)
        {{-16, 0, 2}, 1.0f, 0},    // outside the left edge, beyond the radius
        {{0, 0, 14}, 1.0f, 0},     // above the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius);
        EXPECT_EQ(frustum.CheckSphere(c.centre, c.radius) != 0, c.inside != 0);
    }
    EXPECT_NE(Frustum{}.CheckSphere({1e6f, 0, 0}, 1.0f), 0);  // a default frustum holds everything
}

// The four-planes-at-a-time test answers as the planes' distances taken one by one, also for spheres
// that touch a plane exactly.
TEST(Math3D, FrustumCheckSphereAnswersAsEachPlaneInTurn) {
    const auto planeByPlane = [](const Frustum& frustum, const Vector3& centre, float radius) {
        for (const Plane& plane : frustum.m_aPlane)
            if (plane.Distance(centre) < -radius) return false;
        return true;
    };
    const Frustum camera = CameraFrustum();
    Frustum halfSpace;
    halfSpace.m_aPlane[Frustum::PLANE_FAR] = Plane{0, 1, 0, -3};
    int inside = 0, outside = 0;
    for (const Frustum* frustum : std::initializer_list<const Frustum*>{&camera, &halfSpace}) {
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 400; ++i) {
            const Vector3 centre(next() * 60 - 30, next() * 120 - 20, next() * 40 - 20);
            const float radius = next() * 3;
            const bool expected = planeByPlane(*frustum, centre, radius);
            (expected ? inside : outside)++;
            EXPECT_EQ(frustum->CheckSphere(centre, radius) != 0, expected) << i;
        }
        // On each plane, a radius of 0 and the sphere just touching from outside.
        for (const Plane& plane : frustum->m_aPlane) {
            if (plane.GetNormal().LengthSq() == 0.0f) continue;
            const Vector3 onPlane = plane.GetNormal() * -plane.d;
            for (const float radius : {0.0f, 1.0f}) {
                const Vector3 centre = onPlane - plane.GetNormal() * radius;
                EXPECT_EQ(frustum->CheckSphere(centre, radius) != 0, planeByPlane(*frustum, centre, radius));
            }
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 50);
}

TEST(Math3D, FrustumBlockKeepsItsLayoutAndCamera) {
    Frustum frustum = CameraFrustum();
    ExpectNear(frustum.m_vEye, {0, -10, 2}, 1e-4f);
    ExpectNear(frustum.m_vDirection, {0, 1, 0});
    ExpectNear(frustum.m_vUp, {0, 0, 1});
    frustum.m_matShadow = Matrix4::Translation({7, 8, 9});
    unsigned char block[388];
    std::memcpy(block, &frustum, sizeof block);
    Matrix4 shadow;
    std::memcpy(&shadow, block + 132, sizeof shadow);
    EXPECT_EQ(shadow, Matrix4::Translation({7, 8, 9}));
    Frustum copy;
    std::memcpy(&copy, block, sizeof copy);
    EXPECT_EQ(copy.CheckSphere({0, 0, 2}, 1.0f), 1);
    EXPECT_EQ(copy.CheckSphere({0, -20, 2}, 1.0f), 0);
    copy.Set(frustum.m_matView, frustum.m_matProjection);  // Set keeps the shadow matrix
    EXPECT_EQ(copy.m_matShadow, Matrix4::Translation({7, 8, 9}));
    const Frustum planesOnly = Frustum::FromMatrix(frustum.m_matViewProjection);
    EXPECT_EQ(planesOnly.CheckSphere({0, -20, 2}, 1.0f), 0);
}

}  // namespace
