/*
 * Builds the rotations, matrices and frustum planes that need trigonometry, division or a
 * singular-case fallback, and multiplies arrays of matrices in bulk. Degenerate input mostly
 * yields a usable default, such as the identity, instead of a division by zero. A camera's view
 * and projection matrices meet in the frustum, which takes its planes from their product and its
 * eye and axes from the inverted view. The bulk products pick an AVX or a plain loop by a flag set
 * once at start-up, and both loops must keep the same order of sums so their bits agree.
 */
#include "Common/Math3D.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VD_HAVE_AVX_PRODUCTS 1
#endif

Quaternion Vector3::GetQuaternion() const {
    // Negative zeros compare equal to zero, so they take this exit too.
    if (x == 0.0f && y == 0.0f && z == 0.0f) return {};
    // Turn about Z by the heading, after a tilt about X by the elevation: (0, 1, 0) -> this direction.
    // 0 - x keeps the heading of (0, -1, 0) at +pi whatever the sign of its zero.
    const float heading = std::atan2(0.0f - x, y);
    // hypot is never negative, so the elevation stays within -pi/2 to pi/2. Straight up, (0, 0,
    // 1), gives heading 0 and elevation pi/2.
    const float elevation = std::atan2(z, std::hypot(x, y));
    const float ch = std::cos(heading * 0.5f), sh = std::sin(heading * 0.5f);
    const float ce = std::cos(elevation * 0.5f), se = std::sin(elevation * 0.5f);
    // RotationZ(heading) * RotationX(elevation), written out.
    return {ch * se, sh * se, sh * ce, ch * ce};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return QuaternionArc::Of(a, b).At(a, b, t);
}

QuaternionArc QuaternionArc::Of(const Quaternion& a, const Quaternion& b) {
    QuaternionArc arc;
    arc.fCos = a.Dot(b);
    // q and -q are the same rotation, so a negative dot product means that going to -b is the
    // shorter way.
    arc.bFlip = arc.fCos < 0.0f;
    if (arc.bFlip) arc.fCos = -arc.fCos;
    // Above this cosine the angle is under about 0.032 radians and its sine nears zero, so fInvSin
    // stays 0 and At blends linearly. The test also keeps a dot product rounded past 1 away from
    // acos.
    if (arc.fCos < 0.9995f) {
        arc.fAngle = std::acos(arc.fCos);
        arc.fInvSin = 1.0f / std::sin(arc.fAngle);
    }
    return arc;
}

Matrix4 Matrix4::LookAt(const Vector3& eye, const Vector3& at, const Vector3& up) {
    const Vector3 forward = (at - eye).Normalized();
    Vector3 right = forward.Cross(up).Normalized();
    // Normalized keeps a zero vector zero, so a zero length here means the cross product vanished.
    if (right.LengthSq() == 0.0f) right = forward.Cross(Vector3{0, 1, 0}).Normalized();  // up along the view
    // Reached, for example, when both the view and up run along Y; upward then becomes (0, 0, 1)
    // or (0, 0, -1).
    if (right.LengthSq() == 0.0f) right = Vector3{1, 0, 0};
    const Vector3 upward = right.Cross(forward);
    // The axes fill the columns, which inverts the camera's rotation; the last row then brings the
    // eye itself to the origin.
    return {right.x, upward.x, forward.x, 0,
            right.y, upward.y, forward.y, 0,
            right.z, upward.z, forward.z, 0,
            -right.Dot(eye), -upward.Dot(eye), -forward.Dot(eye), 1};
}

Matrix4 Matrix4::Perspective(float fovY, float aspect, float zNear, float zFar) {
    const float ys = 1.0f / std::tan(fovY * 0.5f);
    const float xs = aspect != 0.0f ? ys / aspect : ys;
    // With near 1 and far 101, q is 1.01: depth 1 gives z = 1.01 - 1.01 = 0, and depth 101 gives
    // 101, which over w = 101 is 1. Equal distances use 1, the limit for an infinitely distant far
    // plane.
    const float q = zFar != zNear ? zFar / (zFar - zNear) : 1.0f;
    return {xs, 0, 0, 0,
            0, ys, 0, 0,
            0, 0, q, 1,
            0, 0, -zNear * q, 0};
}

Matrix4 Matrix4::Inverse(bool* ok) const {
    const float* a = &m[0][0];
    float inv[16];
    // Each entry is a signed 3x3 cofactor, already transposed, so dividing by the determinant
    // finishes the inverse.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // Row 0 times the first column of the cofactors reuses the work above.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Written before the early return, so the caller can tell a fallback identity from a real
    // inverse. Only an exact zero or a non-finite determinant counts as failure.
    if (ok) *ok = det != 0.0f && std::isfinite(det);
    if (det == 0.0f || !std::isfinite(det)) return {};
    const float f = 1.0f / det;
    Matrix4 r;
    float* out = &r.m[0][0];
    for (int i = 0; i < 16; ++i) out[i] = inv[i] * f;
    return r;
}

Vector3 Matrix4::TransformCoord(const Vector3& p) const {
    const Vector3 r = TransformPoint(p);
    const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    return w != 0.0f ? r / w : r;
}

Frustum Frustum::FromMatrix(const Matrix4& vp) {
    // Row vectors: clip coordinate j is the point times column j. Inside: -w <= x, y <= w and 0 <= z <= w.
    auto column = [&vp](int j) { return Plane{vp.m[0][j], vp.m[1][j], vp.m[2][j], vp.m[3][j]}; };
    auto sum = [](const Plane& p, const Plane& q, float sign) {
        return Plane{p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
    };
    const Plane cx = column(0), cy = column(1), cz = column(2), cw = column(3);
    Frustum f{};
    // -w <= x means w + x >= 0, so column 3 plus column 0 is the left plane, facing inward. Unit
    // length makes Distance comparable with a sphere's radius.
    f.m_aPlane[PLANE_LEFT] = sum(cw, cx, 1.0f).Normalized();
    f.m_aPlane[PLANE_RIGHT] = sum(cw, cx, -1.0f).Normalized();
    f.m_aPlane[PLANE_BOTTOM] = sum(cw, cy, 1.0f).Normalized();
    f.m_aPlane[PLANE_TOP] = sum(cw, cy, -1.0f).Normalized();
    // Depth starts at 0 rather than -w, so column 2 alone is the near plane.
    f.m_aPlane[PLANE_NEAR] = cz.Normalized();
    f.m_aPlane[PLANE_FAR] = sum(cw, cz, -1.0f).Normalized();
    f.m_matViewProjection = vp;
    return f;
}

void Frustum::Set(const Matrix4& view, const Matrix4& projection) {
    // The assignment below replaces every member, so the shadow matrix has to be saved first. The
    // arguments are read again afterwards and must not be this frustum's own matrices.
    const Matrix4 shadow = m_matShadow;
    *this = FromMatrix(view * projection);
    m_matShadow = shadow;
    m_matView = view;
    m_matProjection = projection;
    // The inverse view maps view space to the world: its translation is the eye, and view z and y
    // become the direction and up. A singular view yields the identity here.
    const Matrix4 camera = view.Inverse();
    m_vEye = camera.GetTranslation();
    m_vDirection = camera.TransformNormal({0, 0, 1}).Normalized();
    m_vUp = camera.TransformNormal({0, 1, 0}).Normalized();
}

namespace {

#ifdef VD_HAVE_AVX_PRODUCTS
// Two rows of a x b: rows ai and ai + 4 of a times b, whose rows come twice in b0 to b3; every sum
// in Multiply's order.
__attribute__((target("avx"), always_inline)) inline __m256 TwoRows(const float* ai, __m256 b0, __m256 b1, __m256 b2, __m256 b3) {
    const __m256 v = _mm256_loadu_ps(ai);
    // The shuffle works within each 128-bit half, so each half repeats its own row's element 0;
    // 0x55, 0xAA and 0xFF pick elements 1, 2 and 3.
    __m256 sum = _mm256_mul_ps(_mm256_shuffle_ps(v, v, 0x00), b0);
    sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_shuffle_ps(v, v, 0x55), b1));
    sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_shuffle_ps(v, v, 0xAA), b2));
    // Multiply and add stay separate, because a fused step rounds once and could change the last
    // bit.
    return _mm256_add_ps(sum, _mm256_mul_ps(_mm256_shuffle_ps(v, v, 0xFF), b3));
}

// a x b, rows 0 and 1 in one register and rows 2 and 3 in another; r may be a.
__attribute__((target("avx"), always_inline)) inline void MultiplyAvx(const Matrix4& a, const Matrix4& b, Matrix4* r) {
    const __m256 b0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b.m[0]));
    const __m256 b1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b.m[1]));
    const __m256 b2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b.m[2]));
    const __m256 b3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b.m[3]));
    // Both halves are computed before either store, which is what lets the result overwrite an
    // input.
    const __m256 upper = TwoRows(a.m[0], b0, b1, b2, b3), lower = TwoRows(a.m[2], b0, b1, b2, b3);
    _mm256_storeu_ps(r->m[0], upper);
    _mm256_storeu_ps(r->m[2], lower);
}

__attribute__((target("avx"))) void MultiplyEachAvx(const Matrix4* a, const Matrix4* b, Matrix4* out, size_t count) {
    for (size_t i = 0; i < count; ++i) MultiplyAvx(a[i], b[i], &out[i]);
}

__attribute__((target("avx"))) void MultiplyDownAvx(Matrix4* m, const int* parents, size_t count) {
    // Ascending order matters: with parents {-1, 0, 1}, m[2] multiplies an m[1] that already
    // includes m[0]. Roots stay as they are.
    for (size_t i = 0; i < count; ++i)
        if (parents[i] >= 0) MultiplyAvx(m[i], m[parents[i]], &m[i]);
}

bool HasAvx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
// Until this initialiser runs the flag is false, so an earlier call from another static
// initialiser takes the plain loop.
const bool s_avx = HasAvx();
#endif

}  // namespace

void MultiplyEach(const Matrix4* a, const Matrix4* b, Matrix4* out, size_t count) {
#ifdef VD_HAVE_AVX_PRODUCTS
    if (s_avx) return MultiplyEachAvx(a, b, out, count);
#endif
    // The product is a temporary, so out may be the same array as a or b.
    for (size_t i = 0; i < count; ++i) out[i] = a[i] * b[i];
}

void MultiplyDown(Matrix4* m, const int* parents, size_t count) {
#ifdef VD_HAVE_AVX_PRODUCTS
    if (s_avx) return MultiplyDownAvx(m, parents, count);
#endif
    for (size_t i = 0; i < count; ++i)
        if (parents[i] >= 0) m[i] = m[i] * m[parents[i]];
}
