// Vectors, rotations, matrices, planes and the view frustum, shared by the client and every package.
//
// One convention for everything:
// - Axes: z is up, x and y lie on the ground (right-handed: x east, y north, z up).
// - A facing is a rotation about Z starting from the default facing, the direction (0, 1, 0).
// - Angles are radians; a positive angle turns counter-clockwise seen from the positive end of its axis
//   (SetRotationZ(pi / 2) turns (0, 1, 0) into (-1, 0, 0)).
// - Quaternions are stored x, y, z, w and multiplied by the Hamilton product with the first factor on
//   the left: (a * b) turns by b first, then by a.
// - Points are row vectors transformed as p x M, so the translation sits in row 3 and a product
//   A * B applies A first. A local matrix multiplies its parent's from the left (local * parent).
// - Matrix4::SetWorld(position, rotation) is the rotation, then the translation by the position.
// - View space (LookAt): x right, y up, z forward. Projection (Perspective): clip w is the view depth,
//   clip z / w runs from 0 at the near plane to 1 at the far plane.
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

struct Matrix4;
struct Quaternion;

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}

    constexpr Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Vector3 operator/(float f) const { return {x / f, y / f, z / f}; }
    constexpr Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr Vector3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    constexpr Vector3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
    // Exact comparison of all three coordinates.
    constexpr bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vector3& v) const { return !(*this == v); }

    constexpr float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Vector3 Cross(const Vector3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    constexpr float LengthSq() const { return Dot(*this); }
    float Length() const { return std::sqrt(LengthSq()); }
    // The unit vector of the same direction; a zero vector stays zero.
    Vector3 Normalized() const {
        const float length = Length();
        return length > 0.0f ? *this / length : Vector3{};
    }
    Vector3& Normalize() { return *this = Normalized(); }
    // Turns the vector about the Y axis by the angle (radians).
    Vector3& RotateY(float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        const float nx = x * c + z * s;
        z = -x * s + z * c;
        x = nx;
        return *this;
    }
    // The rotation that turns the default facing (0, 1, 0) to this direction: a turn about Z, after
    // a tilt about X toward the height (no roll). Defined for every nonzero vector, (0, 0, 1) included;
    // the identity for a zero vector. Quaternion::GetDirection gives the direction back.
    Quaternion GetQuaternion() const;
};

constexpr Vector3 operator*(float f, const Vector3& v) { return v * f; }
// p x M: the point transformed as a row vector (w = 1).
inline Vector3 operator*(const Vector3& point, const Matrix4& m);

struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

    static constexpr Quaternion Identity() { return {}; }
    // A rotation by the angle (radians) about a unit axis.
    static Quaternion AxisAngle(const Vector3& axis, float angle) {
        const float s = std::sin(angle * 0.5f);
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
    }
    static Quaternion RotationX(float angle) { return AxisAngle({1, 0, 0}, angle); }
    static Quaternion RotationY(float angle) { return AxisAngle({0, 1, 0}, angle); }
    static Quaternion RotationZ(float angle) { return AxisAngle({0, 0, 1}, angle); }
    Quaternion& SetRotationX(float angle) { return *this = RotationX(angle); }
    Quaternion& SetRotationY(float angle) { return *this = RotationY(angle); }
    Quaternion& SetRotationZ(float angle) { return *this = RotationZ(angle); }

    // The Hamilton product, this on the left: the result turns by q first, then by this.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w,
                w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Quaternion& operator*=(const Quaternion& q) { return *this = *this * q; }
    constexpr bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    constexpr bool operator!=(const Quaternion& q) const { return !(*this == q); }

    constexpr float Dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    constexpr Quaternion Conjugate() const { return {-x, -y, -z, w}; }
    float Length() const { return std::sqrt(Dot(*this)); }
    // The unit quaternion; a zero quaternion gives the identity.
    Quaternion Normalized() const {
        const float length = Length();
        return length > 0.0f ? Quaternion{x / length, y / length, z / length, w / length} : Quaternion{};
    }
    // The vector turned by this (unit) rotation.
    constexpr Vector3 Rotate(const Vector3& v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = u.Cross(v) * 2.0f;
        return v + t * w + u.Cross(t);
    }
    // The facing of this rotation: the default facing (0, 1, 0) turned by it.
    constexpr Vector3 GetDirection() const { return {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)}; }
    // Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
};

// The arc between two rotations, worked out once to interpolate along it many times: a clip's keys are
// fixed, so the inverse cosine and the sine of each pair need working out only once, and a point on the
// arc takes one sine and cosine.
struct QuaternionArc {
    float fCos = 1.0f;     // of the angle along the shorter arc
    float fAngle = 0.0f;
    float fInvSin = 0.0f;  // 1 / sin(angle); 0 where the rotations lie so close that a straight blend serves
    bool bFlip = false;    // the shorter arc goes to -b

    static QuaternionArc Of(const Quaternion& a, const Quaternion& b);
    // The unit rotation at t along the arc from a (t = 0) to b (t = 1), the two it was made of.
    Quaternion At(const Quaternion& a, const Quaternion& b, float t) const;
};

inline Quaternion QuaternionArc::At(const Quaternion& a, const Quaternion& b, float t) const {
    float wa = 1.0f - t, wb = t;
    if (fInvSin != 0.0f) {
        // sin((1 - t) angle) / sin(angle), with one sine and cosine of t angle.
        const float s = std::sin(t * fAngle), c = std::cos(t * fAngle);
        wb = s * fInvSin;
        wa = c - fCos * wb;
    }
    if (bFlip) wb = -wb;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

// Vector3::GetQuaternion of the two directions asked last, made again only when a bit of the direction
// differs from both: a walker keeps its direction over a leg, but the direction worked out each step
// from where it stands wavers between neighbouring floats, and the trigonometry costs more than the
// rest of its step. The answer is always the one GetQuaternion gives.
class HeadingCache {
public:
    const Quaternion& Of(const Vector3& direction) {
        const Bits bits = BitsOf(direction);
        Entry& last = m_entry[m_nLast];
        if (bits == last.key) return last.rotation;
        m_nLast ^= 1;
        Entry& other = m_entry[m_nLast];
        if (!(bits == other.key)) {
            other.rotation = direction.GetQuaternion();
            other.key = bits;
        }
        return other.rotation;
    }

private:
    struct Bits {
        uint32_t x = 0, y = 0, z = 0;
        bool operator==(const Bits& b) const { return ((x ^ b.x) | (y ^ b.y) | (z ^ b.z)) == 0; }
    };
    static Bits BitsOf(const Vector3& v) {
        return {std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z)};
    }
    struct Entry {
        Bits key;             // the zero vector, whose rotation is the identity
        Quaternion rotation;
    };
    Entry m_entry[2];
    uint32_t m_nLast = 0;  // the entry answered last
};

struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // [row][column]

    constexpr Matrix4() = default;  // the identity
    constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                      float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

    static constexpr Matrix4 Identity() { return {}; }
    static constexpr Matrix4 Translation(const Vector3& t) {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
    }
    static constexpr Matrix4 Scaling(const Vector3& s) {
        return {s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1};
    }
    static constexpr Matrix4 Rotation(const Quaternion& q) {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        return {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0,
                2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,
                2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0,
                0, 0, 0, 1};
    }
    // The world matrix of an object: the rotation, then the translation by the position.
    static constexpr Matrix4 World(const Vector3& position, const Quaternion& rotation) {
        Matrix4 r = Rotation(rotation);
        r.m[3][0] = position.x;
        r.m[3][1] = position.y;
        r.m[3][2] = position.z;
        return r;
    }
    Matrix4& SetIdentity() { return *this = Matrix4{}; }
    Matrix4& SetWorld(const Vector3& position, const Quaternion& rotation) { return *this = World(position, rotation); }

    // A view matrix for an eye looking at a point, with up the world's up for the picture (usually (0, 0, 1)).
    static Matrix4 LookAt(const Vector3& eye, const Vector3& at, const Vector3& up);
    // A perspective projection: vertical field of view (radians), width / height, near and far distances.
    static Matrix4 Perspective(float fovY, float aspect, float zNear, float zFar);

    // This first, then b. A row of the product at a time where the processor can, each sum formed in
    // the same order as the plain one, so both give the same bits.
    static constexpr Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
        Matrix4 r;
#if defined(__SSE2__)
        if (!std::is_constant_evaluated()) {
            const __m128 b0 = _mm_loadu_ps(b.m[0]), b1 = _mm_loadu_ps(b.m[1]), b2 = _mm_loadu_ps(b.m[2]),
                         b3 = _mm_loadu_ps(b.m[3]);
            const auto row = [&](const float* ai) {
                __m128 sum = _mm_mul_ps(_mm_set1_ps(ai[0]), b0);
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(ai[1]), b1));
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(ai[2]), b2));
                return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(ai[3]), b3));
            };
            // Every row written out, so the identity r starts as is never stored.
            _mm_storeu_ps(r.m[0], row(a.m[0]));
            _mm_storeu_ps(r.m[1], row(a.m[1]));
            _mm_storeu_ps(r.m[2], row(a.m[2]));
            _mm_storeu_ps(r.m[3], row(a.m[3]));
            return r;
        }
#endif
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        return r;
    }
    constexpr Matrix4 operator*(const Matrix4& b) const { return Multiply(*this, b); }
    Matrix4& operator*=(const Matrix4& b) { return *this = *this * b; }
    constexpr bool operator==(const Matrix4& b) const {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != b.m[i][j]) return false;
        return true;
    }
    constexpr bool operator!=(const Matrix4& b) const { return !(*this == b); }

    constexpr Matrix4 Transpose() const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
        return r;
    }
    // The inverse; the identity (and *ok false) when the matrix is singular.
    Matrix4 Inverse(bool* ok = nullptr) const;

    // p x M with w = 1 (no division by w).
    constexpr Vector3 TransformPoint(const Vector3& p) const {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
    }
    // p x M with w = 1, divided by the resulting w (projections).
    Vector3 TransformCoord(const Vector3& p) const;
    // v x M with w = 0: directions, without the translation.
    constexpr Vector3 TransformNormal(const Vector3& v) const {
        return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
    }
    constexpr Vector3 GetTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }
};

inline Vector3 operator*(const Vector3& point, const Matrix4& m) { return m.TransformPoint(point); }

// The products of a skeleton's matrices, two rows at a time where the processor has AVX; each gives
// the bits of Matrix4::Multiply. out[i] = a[i] x b[i]:
void MultiplyEach(const Matrix4* a, const Matrix4* b, Matrix4* out, size_t count);
// and down a tree whose parents come before their children: m[i] = m[i] x m[parents[i]] for every i
// with a parent (parents[i] >= 0, less than i).
void MultiplyDown(Matrix4* m, const int* parents, size_t count);

// The points p with a x + b y + c z + d = 0; (a, b, c) is the normal.
struct Plane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}
    static Plane FromPointNormal(const Vector3& point, const Vector3& normal) {
        const Vector3 n = normal.Normalized();
        return {n.x, n.y, n.z, -n.Dot(point)};
    }

    constexpr Vector3 GetNormal() const { return {a, b, c}; }
    // Signed distance for a plane of unit normal (positive on the normal's side).
    constexpr float Distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // The same plane with a unit normal; a plane without a normal is kept.
    Plane Normalized() const {
        const float length = GetNormal().Length();
        return length > 0.0f ? Plane{a / length, b / length, c / length, d / length} : *this;
    }
};

// The view volume of a camera: six planes facing inward, the camera's placement, the matrix for
// projected shadows and the camera's matrices. A block of 388 bytes that callers copy by value.
// A default frustum has no planes and holds every sphere.
struct Frustum {
    enum { PLANE_LEFT, PLANE_RIGHT, PLANE_BOTTOM, PLANE_TOP, PLANE_NEAR, PLANE_FAR, PLANE_COUNT };

    Plane m_aPlane[PLANE_COUNT];  // unit normals pointing into the volume
    Vector3 m_vEye;               // camera position
    Vector3 m_vDirection;         // unit view direction
    Vector3 m_vUp;                // unit up of the picture
    Matrix4 m_matShadow;          // the matrix for projected shadows (the scene fills it)
    Matrix4 m_matView;
    Matrix4 m_matProjection;
    Matrix4 m_matViewProjection;

#if defined(__SSE2__)
    // A point's distances from the planes, four at a time (planes 0-3, then 4, 5, 5, 5), each sum formed
    // in the same order as Plane::Distance; and the planes' d in the same lanes.
    struct PlaneLanes {
        __m128 distance[2], d[2];
    };
    PlaneLanes Distances(const Vector3& point) const {
        const float* p = &m_aPlane[0].a;
        __m128 a0 = _mm_loadu_ps(p), a1 = _mm_loadu_ps(p + 4), a2 = _mm_loadu_ps(p + 8), a3 = _mm_loadu_ps(p + 12);
        __m128 b0 = _mm_loadu_ps(p + 16), b1 = _mm_loadu_ps(p + 20), b2 = b1, b3 = b1;
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);  // a, b, c and d of planes 0-3
        _MM_TRANSPOSE4_PS(b0, b1, b2, b3);  // of planes 4, 5, 5, 5
        const __m128 x = _mm_set1_ps(point.x), y = _mm_set1_ps(point.y), z = _mm_set1_ps(point.z);
        const auto distance = [&](__m128 a, __m128 b, __m128 c, __m128 d) {
            return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, y)), _mm_mul_ps(c, z)), d);
        };
        return PlaneLanes{{distance(a0, a1, a2, a3), distance(b0, b1, b2, b3)}, {a3, b3}};
    }
#endif

    // Nonzero when the sphere lies at least partly inside. Every walker's view test runs it each frame:
    // with SSE, four planes at a time.
    int CheckSphere(const Vector3& centre, float radius) const {
#if defined(__SSE2__)
        const PlaneLanes lanes = Distances(centre);
        const __m128 limit = _mm_set1_ps(-radius);
        return _mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(lanes.distance[0], limit), _mm_cmplt_ps(lanes.distance[1], limit))) == 0
                   ? 1
                   : 0;
#else
        for (const Plane& plane : m_aPlane)
            if (plane.Distance(centre) < -radius) return 0;
        return 1;
#endif
    }
    // Nonzero when the point lies inside.
    int CheckPoint(const Vector3& point) const { return CheckSphere(point, 0.0f); }

    // The planes of a view-projection matrix (the other members as for a default frustum).
    static Frustum FromMatrix(const Matrix4& viewProjection);
    // Everything from the camera's matrices; the shadow matrix is kept.
    void Set(const Matrix4& view, const Matrix4& projection);
};

static_assert(sizeof(Vector3) == 12 && sizeof(Quaternion) == 16 && sizeof(Matrix4) == 64 && sizeof(Plane) == 16);
static_assert(Frustum::PLANE_COUNT == 6);  // CheckSphere's two groups of four
static_assert(std::is_trivially_copyable_v<Frustum> && std::is_standard_layout_v<Frustum>);
static_assert(sizeof(Frustum) == 388, "the frustum block is 388 bytes");
static_assert(offsetof(Frustum, m_matShadow) == 132, "the shadow matrix sits at byte 132 of the frustum");
