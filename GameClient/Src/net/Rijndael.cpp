/*
 * Encrypts and decrypts runs of 16-byte AES blocks, each block on its own with no chaining between
 * them. A cipher picks one of three paths when it is made: lookup tables, AES instructions on
 * single blocks, or wide instructions on pairs of blocks. SetKey must come before any block work;
 * it expands the key once into words for the table path and into bytes for the instruction paths,
 * so all three give the same result. The packet functions at the end share one global cipher,
 * keyed on their first call, and round each length up to whole blocks.
 */
#include "net/Rijndael.h"

#include <cstring>
#include <mutex>

#include "base/ErrLog.h"
#include "Settings.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define VD_HAVE_AESNI 1
#endif

namespace {

// The lookup tables, computed once from the field arithmetic of GF(2^8) modulo x^8+x^4+x^3+x+1.
struct Tables {
    // The substitution box; Si is its inverse, so Si[S[a]] == a for each byte a.
    BYTE S[256];
    BYTE Si[256];
    // Te[0][a] is the whole column that input byte a contributes to a round, substitution and
    // column mixing in one; Te[1] to Te[3] hold the same column rotated for the other three byte
    // positions. Td does the same for decryption.
    DWORD Te[4][256];
    DWORD Td[4][256];
    // Ten constants are enough: a 128-bit key uses all ten, the longer keys fewer.
    DWORD Rcon[10];
};

// Multiplies by x in the field: when the top bit is shifted out, the 0x1B folds it back in, so
// 0x80 becomes 0x1B.
BYTE XTime(BYTE a) { return static_cast<BYTE>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication where adding is XOR: a is doubled for each bit of b and added in
// where the bit is set. Multiply(0x80, 3) is 0x80 ^ 0x1B = 0x9B.
BYTE Multiply(BYTE a, BYTE b) {
    BYTE product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

// Bits must be 1 to 31; with 0 the left shift would be by 32, which is undefined. This is why
// BuildTables keeps k = 0 apart.
DWORD RotateRight(DWORD w, int bits) { return (w >> bits) | (w << (32 - bits)); }
BYTE RotateLeft8(BYTE b, int bits) { return static_cast<BYTE>((b << bits) | (b >> (8 - bits))); }

Tables BuildTables() {
    Tables t{};
    // Powers and logarithms of the generator 3 give the multiplicative inverses.
    BYTE power[255], log[256] = {};
    // Since 3 generates the field, x passes through all 255 nonzero values once. log[0] is never
    // set by the loop and is not read below either.
    BYTE x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        log[x] = static_cast<BYTE>(i);
        x = Multiply(x, 3);
    }
    for (int a = 0; a < 256; ++a) {
        // The inverse of 3^n is 3^(255-n). The remainder is needed for a = 1, whose logarithm 0
        // would otherwise index power[255], past the end. Zero has no inverse and counts as 0.
        BYTE inverse = a ? power[(255 - log[a]) % 255] : 0;
        // The affine step of the S-box. For a = 0 only the constant is left, 0x63; for a = 1 the
        // rotations give 0x1F, and 0x1F ^ 0x63 = 0x7C.
        BYTE s = static_cast<BYTE>(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^
                                   RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
        t.S[a] = s;
        t.Si[s] = static_cast<BYTE>(a);
    }
    // A loop of its own, because Si is filled in the order of the S values and is complete only
    // after the first loop has ended.
    for (int a = 0; a < 256; ++a) {
        BYTE s = t.S[a], si = t.Si[a];
        // The column is packed with its first row in the top byte, matching LoadBE. For a = 0, s
        // is 0x63 and te becomes 0xC66363A5.
        DWORD te = (DWORD(Multiply(s, 2)) << 24) | (DWORD(s) << 16) | (DWORD(s) << 8) | Multiply(s, 3);
        DWORD td = (DWORD(Multiply(si, 0x0E)) << 24) | (DWORD(Multiply(si, 0x09)) << 16) |
                   (DWORD(Multiply(si, 0x0D)) << 8) | Multiply(si, 0x0B);
        for (int k = 0; k < 4; ++k) {
            t.Te[k][a] = k ? RotateRight(te, 8 * k) : te;
            t.Td[k][a] = k ? RotateRight(td, 8 * k) : td;
        }
    }
    // The constants are successive doublings in the top byte: 01, 02, 04 up to 80, then 1B and 36
    // once the reduction sets in.
    BYTE rc = 1;
    for (int i = 0; i < 10; ++i) {
        t.Rcon[i] = DWORD(rc) << 24;
        rc = XTime(rc);
    }
    return t;
}

// Computed on the first call, once for the whole program.
const Tables& GetTables() {
    // The language makes this initialisation safe when several threads arrive at once: one builds,
    // the others wait.
    static const Tables tables = BuildTables();
    return tables;
}

// Byte by byte, so the result depends neither on the host's byte order nor on the alignment of p.
DWORD LoadBE(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
void StoreBE(BYTE* p, DWORD w) {
    p[0] = BYTE(w >> 24);
    p[1] = BYTE(w >> 16);
    p[2] = BYTE(w >> 8);
    p[3] = BYTE(w);
}

// Encrypts one block. rk must hold 4 * (rounds + 1) words. The input is read in full before the
// first store, so in and out may be the same buffer.
void TableEncrypt(const Tables& t, const DWORD* rk, int rounds, const BYTE* in, BYTE* out) {
    DWORD s0 = LoadBE(in) ^ rk[0], s1 = LoadBE(in + 4) ^ rk[1], s2 = LoadBE(in + 8) ^ rk[2],
          s3 = LoadBE(in + 12) ^ rk[3];
    const auto& T = t.Te;
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // Taking each successive byte from the next column (s0, s1, s2, s3) is the row shift; the
        // tables do the rest of the round and the round key is added last.
        DWORD t0 = T[0][s0 >> 24] ^ T[1][(s1 >> 16) & 0xFF] ^ T[2][(s2 >> 8) & 0xFF] ^ T[3][s3 & 0xFF] ^ rk[0];
        DWORD t1 = T[0][s1 >> 24] ^ T[1][(s2 >> 16) & 0xFF] ^ T[2][(s3 >> 8) & 0xFF] ^ T[3][s0 & 0xFF] ^ rk[1];
        DWORD t2 = T[0][s2 >> 24] ^ T[1][(s3 >> 16) & 0xFF] ^ T[2][(s0 >> 8) & 0xFF] ^ T[3][s1 & 0xFF] ^ rk[2];
        DWORD t3 = T[0][s3 >> 24] ^ T[1][(s0 >> 16) & 0xFF] ^ T[2][(s1 >> 8) & 0xFF] ^ T[3][s2 & 0xFF] ^ rk[3];
        // The state is replaced only now, since each of the four new words reads all four old
        // ones.
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const BYTE* S = t.S;
    // The last round has no column mixing, so it uses the plain S-box instead of the Te tables.
    auto last = [&](DWORD a, DWORD b, DWORD c, DWORD d, DWORD k) {
        return ((DWORD(S[a >> 24]) << 24) | (DWORD(S[(b >> 16) & 0xFF]) << 16) | (DWORD(S[(c >> 8) & 0xFF]) << 8) |
                S[d & 0xFF]) ^ k;
    };
    StoreBE(out, last(s0, s1, s2, s3, rk[0]));
    StoreBE(out + 4, last(s1, s2, s3, s0, rk[1]));
    StoreBE(out + 8, last(s2, s3, s0, s1, rk[2]));
    StoreBE(out + 12, last(s3, s0, s1, s2, rk[3]));
}

// The mirror of TableEncrypt: the bytes come from the columns in the opposite direction (s0, s3,
// s2, s1). It keeps the same round shape only because SetKey has already transformed the inner
// round keys, so it needs m_dwDecKey and not the encryption words reversed.
void TableDecrypt(const Tables& t, const DWORD* rk, int rounds, const BYTE* in, BYTE* out) {
    DWORD s0 = LoadBE(in) ^ rk[0], s1 = LoadBE(in + 4) ^ rk[1], s2 = LoadBE(in + 8) ^ rk[2],
          s3 = LoadBE(in + 12) ^ rk[3];
    const auto& T = t.Td;
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        DWORD t0 = T[0][s0 >> 24] ^ T[1][(s3 >> 16) & 0xFF] ^ T[2][(s2 >> 8) & 0xFF] ^ T[3][s1 & 0xFF] ^ rk[0];
        DWORD t1 = T[0][s1 >> 24] ^ T[1][(s0 >> 16) & 0xFF] ^ T[2][(s3 >> 8) & 0xFF] ^ T[3][s2 & 0xFF] ^ rk[1];
        DWORD t2 = T[0][s2 >> 24] ^ T[1][(s1 >> 16) & 0xFF] ^ T[2][(s0 >> 8) & 0xFF] ^ T[3][s3 & 0xFF] ^ rk[2];
        DWORD t3 = T[0][s3 >> 24] ^ T[1][(s2 >> 16) & 0xFF] ^ T[2][(s1 >> 8) & 0xFF] ^ T[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const BYTE* Si = t.Si;
    auto last = [&](DWORD a, DWORD b, DWORD c, DWORD d, DWORD k) {
        return ((DWORD(Si[a >> 24]) << 24) | (DWORD(Si[(b >> 16) & 0xFF]) << 16) |
                (DWORD(Si[(c >> 8) & 0xFF]) << 8) | Si[d & 0xFF]) ^ k;
    };
    StoreBE(out, last(s0, s3, s2, s1, rk[0]));
    StoreBE(out + 4, last(s1, s0, s3, s2, rk[1]));
    StoreBE(out + 8, last(s2, s1, s0, s3, rk[2]));
    StoreBE(out + 12, last(s3, s2, s1, s0, rk[3]));
}

#ifdef VD_HAVE_AESNI
// The target attribute lets these instructions be used without enabling them for the whole file.
// Such functions may therefore run only after the CPU check that SelectPath makes.
template <bool kDecrypt>
__attribute__((target("aes,sse4.1"))) inline __m128i HardwareRound(__m128i b, __m128i key) {
    if constexpr (kDecrypt) return _mm_aesdec_si128(b, key);
    else return _mm_aesenc_si128(b, key);
}

template <bool kDecrypt>
__attribute__((target("aes,sse4.1"))) inline __m128i HardwareLastRound(__m128i b, __m128i key) {
    if constexpr (kDecrypt) return _mm_aesdeclast_si128(b, key);
    else return _mm_aesenclast_si128(b, key);
}

// A run of N blocks (1 to 8) at once: all lanes go through each round together, so that the AES unit
// works on one block while the rounds of the others are still in flight (a round takes several cycles
// to finish but a new one can start every cycle). The round count is fixed at compile time so that the
// rounds are unrolled; the lanes are an array the compiler keeps in registers.
template <bool kDecrypt, int kRounds, int N>
__attribute__((target("aes,sse4.1"), always_inline)) inline void HardwareLanes(const __m128i* k, const BYTE* in,
                                                                               BYTE* out) {
    __m128i b[N];
    // An aligned load: the round keys must lie on a 16-byte boundary, while in and out may lie
    // anywhere.
    const __m128i first = _mm_load_si128(k);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        b[i] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)), first);
#pragma GCC unroll 14
    for (int r = 1; r < kRounds; ++r) {
        const __m128i key = _mm_load_si128(k + r);
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) b[i] = HardwareRound<kDecrypt>(b[i], key);
    }
    const __m128i last = _mm_load_si128(k + kRounds);
#pragma GCC unroll 8
    // Stores begin only after all N blocks have been loaded, so working in place is fine.
    for (int i = 0; i < N; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), HardwareLastRound<kDecrypt>(b[i], last));
}

// Eight blocks at a time, then the two to seven left (or a single one) in one interleaved run too.
template <bool kDecrypt, int kRounds>
__attribute__((target("aes,sse4.1"))) void HardwareRun(const __m128i* k, const BYTE* in, BYTE* out, size_t blocks) {
    for (; blocks >= 8; blocks -= 8, in += 128, out += 128) HardwareLanes<kDecrypt, kRounds, 8>(k, in, out);
    // The lane count is a template argument, so each remainder needs its own case. With 21 blocks
    // the loop runs twice and case 5 takes the rest.
    switch (blocks) {
        case 7: return HardwareLanes<kDecrypt, kRounds, 7>(k, in, out);
        case 6: return HardwareLanes<kDecrypt, kRounds, 6>(k, in, out);
        case 5: return HardwareLanes<kDecrypt, kRounds, 5>(k, in, out);
        case 4: return HardwareLanes<kDecrypt, kRounds, 4>(k, in, out);
        case 3: return HardwareLanes<kDecrypt, kRounds, 3>(k, in, out);
        case 2: return HardwareLanes<kDecrypt, kRounds, 2>(k, in, out);
        case 1: return HardwareLanes<kDecrypt, kRounds, 1>(k, in, out);
        default: return;
    }
}

#define VD_WIDE_TARGET __attribute__((target("vaes,avx2,aes,sse4.1")))

template <bool kDecrypt>
VD_WIDE_TARGET inline __m256i WideRound(__m256i b, __m256i key) {
    if constexpr (kDecrypt) return _mm256_aesdec_epi128(b, key);
    else return _mm256_aesenc_epi128(b, key);
}

template <bool kDecrypt>
VD_WIDE_TARGET inline __m256i WideLastRound(__m256i b, __m256i key) {
    if constexpr (kDecrypt) return _mm256_aesdeclast_epi128(b, key);
    else return _mm256_aesenclast_epi128(b, key);
}

// As HardwareLanes, with two blocks in each lane: N pairs (1 to 8) and, when kOdd, one block more in
// a lane of its own, all through each round together.
template <bool kDecrypt, int kRounds, int N, bool kOdd>
VD_WIDE_TARGET __attribute__((always_inline)) inline void WideLanes(const __m128i* k, const BYTE* in, BYTE* out) {
    // N is 0 when a single block is left over, and an array may not have zero elements.
    __m256i b[N > 0 ? N : 1];
    __m128i odd = _mm_setzero_si128();
    const __m128i first = _mm_load_si128(k);
#pragma GCC unroll 8
    // Each 256-bit lane holds two independent blocks, so the same round key is copied into both
    // halves.
    for (int i = 0; i < N; ++i)
        b[i] = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * i)), _mm256_broadcastsi128_si256(first));
    // The odd block follows the N pairs, hence the offset of 32 * N bytes.
    if constexpr (kOdd) odd = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32 * N)), first);
#pragma GCC unroll 14
    for (int r = 1; r < kRounds; ++r) {
        const __m128i key = _mm_load_si128(k + r);
        const __m256i wide = _mm256_broadcastsi128_si256(key);
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) b[i] = WideRound<kDecrypt>(b[i], wide);
        if constexpr (kOdd) odd = HardwareRound<kDecrypt>(odd, key);
    }
    const __m128i last = _mm_load_si128(k + kRounds);
    const __m256i wideLast = _mm256_broadcastsi128_si256(last);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i), WideLastRound<kDecrypt>(b[i], wideLast));
    if constexpr (kOdd) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * N), HardwareLastRound<kDecrypt>(odd, last));
}

// Turns the runtime oddness into the template argument, so the round loop itself carries no branch
// for it.
template <bool kDecrypt, int kRounds, int N>
VD_WIDE_TARGET __attribute__((always_inline)) inline void WideTail(const __m128i* k, const BYTE* in, BYTE* out, bool odd) {
    if (odd) WideLanes<kDecrypt, kRounds, N, true>(k, in, out);
    else WideLanes<kDecrypt, kRounds, N, false>(k, in, out);
}

// Sixteen blocks at a time, then the one to fifteen left in one interleaved run too.
template <bool kDecrypt, int kRounds>
VD_WIDE_TARGET void WideRun(const __m128i* k, const BYTE* in, BYTE* out, size_t blocks) {
    for (; blocks >= 16; blocks -= 16, in += 256, out += 256) WideLanes<kDecrypt, kRounds, 8, false>(k, in, out);
    // With 27 blocks, one run of 16 leaves 11: five pairs and the odd block, so case 5 is called
    // with odd set.
    const bool odd = blocks & 1;
    switch (blocks / 2) {
        case 7: return WideTail<kDecrypt, kRounds, 7>(k, in, out, odd);
        case 6: return WideTail<kDecrypt, kRounds, 6>(k, in, out, odd);
        case 5: return WideTail<kDecrypt, kRounds, 5>(k, in, out, odd);
        case 4: return WideTail<kDecrypt, kRounds, 4>(k, in, out, odd);
        case 3: return WideTail<kDecrypt, kRounds, 3>(k, in, out, odd);
        case 2: return WideTail<kDecrypt, kRounds, 2>(k, in, out, odd);
        case 1: return WideTail<kDecrypt, kRounds, 1>(k, in, out, odd);
        // Fewer than two blocks are left: either one, or none and nothing to do.
        default:
            if (odd) WideLanes<kDecrypt, kRounds, 0, true>(k, in, out);
            return;
    }
}

// The runs of either path for the key's round count.
template <bool kDecrypt, bool kWide, int kRounds>
void RunOf(const __m128i* k, const BYTE* in, BYTE* out, size_t blocks) {
    if constexpr (kWide) WideRun<kDecrypt, kRounds>(k, in, out, blocks);
    else HardwareRun<kDecrypt, kRounds>(k, in, out, blocks);
}

// Turns the runtime round count into a template argument. Anything but 10 or 12 is taken as 14,
// which holds because SetKey produces only these three. The keys must be 16-byte aligned for the
// loads further down.
template <bool kDecrypt, bool kWide>
void HardwareBlocks(const BYTE* keys, int rounds, const BYTE* in, BYTE* out, size_t blocks) {
    const __m128i* k = reinterpret_cast<const __m128i*>(keys);
    if (rounds == 10) RunOf<kDecrypt, kWide, 10>(k, in, out, blocks);
    else if (rounds == 12) RunOf<kDecrypt, kWide, 12>(k, in, out, blocks);
    else RunOf<kDecrypt, kWide, 14>(k, in, out, blocks);
}
#endif

}  // namespace

// Zero rounds mean that no key is set yet; the block functions test for that.
CRijndael::CRijndael()
    : m_nKeyWords(0), m_nRounds(0), m_path(PATH_TABLE), m_dwEncKey{}, m_dwDecKey{}, m_btEncKey{}, m_btDecKey{} {
    SelectPath(PATH_AUTO);
}

// Both are asked once: every cipher asks as it is made, and CPUID costs a virtual machine's exit.
bool CRijndael::HasAesInstructions() {
#ifdef VD_HAVE_AESNI
    static const bool has = [] {
        // Also called while static objects are constructed, before the CPU model is otherwise set up.
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    }();
    return has;
#else
    return false;
#endif
}

bool CRijndael::HasWideAesInstructions() {
#ifdef VD_HAVE_AESNI
    static const bool has = [] {
        // avx2 is only reported where the system keeps the wide registers; VAES is bit 9 of leaf 7's ecx.
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // HasAesInstructions must stay first: it also initialises the CPU model that the avx2
        // question reads. The CPUID call returns 0 where leaf 7 does not exist, and ecx is then
        // not looked at.
        return HasAesInstructions() && __builtin_cpu_supports("avx2") &&
               __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 9)) != 0;
    }();
    return has;
#else
    return false;
#endif
}

// Returns 0 and keeps the current path when the CPU lacks the one asked for. The path may be
// changed after SetKey too, since the round keys are stored in both forms whatever the path.
BOOL CRijndael::SelectPath(Path path) {
    switch (path) {
        case PATH_AUTO:
            m_path = HasWideAesInstructions() ? PATH_WIDE : HasAesInstructions() ? PATH_HARDWARE : PATH_TABLE;
            return 1;
        case PATH_TABLE:
            m_path = PATH_TABLE;
            return 1;
        case PATH_HARDWARE:
            if (!HasAesInstructions()) return 0;
            m_path = PATH_HARDWARE;
            return 1;
        case PATH_WIDE:
            if (!HasWideAesInstructions()) return 0;
            m_path = PATH_WIDE;
            return 1;
    }
    return 0;
}

// Expands the key into both schedules. A null key or another size returns 0 before anything is
// written, so an earlier key stays in force.
BOOL CRijndael::SetKey(const BYTE* key, int keyBits) {
    LOG_ASSERT(key);
    LOG_ASSERT(keyBits == 128 || keyBits == 192 || keyBits == 256);
    if (!key || (keyBits != 128 && keyBits != 192 && keyBits != 256)) return 0;
    const Tables& t = GetTables();
    // 128 bits give 4 key words, 10 rounds and 44 schedule words; 192 bits give 6, 12 and 52; 256
    // bits give 8, 14 and 60.
    const int nk = keyBits / 32, rounds = nk + 6, words = 4 * (rounds + 1);
    DWORD* w = m_dwEncKey;
    for (int i = 0; i < nk; ++i) w[i] = LoadBE(key + 4 * i);
    auto subWord = [&](DWORD v) {
        return (DWORD(t.S[v >> 24]) << 24) | (DWORD(t.S[(v >> 16) & 0xFF]) << 16) | (DWORD(t.S[(v >> 8) & 0xFF]) << 8) |
               t.S[v & 0xFF];
    };
    for (int i = nk; i < words; ++i) {
        DWORD temp = w[i - 1];
        // The first word of each key-sized group is rotated by one byte, substituted and given a
        // round constant. 256-bit keys substitute once more, halfway through each group of eight.
        if (i % nk == 0)
            temp = subWord((temp << 8) | (temp >> 24)) ^ t.Rcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            temp = subWord(temp);
        w[i] = w[i - nk] ^ temp;
    }
    // Equivalent inverse cipher: reversed rounds, inner ones through InvMixColumns.
    for (int r = 0; r <= rounds; ++r)
        for (int j = 0; j < 4; ++j) {
            // Decryption round r takes the encryption keys of round rounds - r; with 10 rounds, r
            // = 0 takes words 40 to 43. Td contains the inverse S-box, so applying S first cancels
            // it and leaves just the inverse column mixing.
            DWORD v = w[4 * (rounds - r) + j];
            if (r > 0 && r < rounds)
                v = t.Td[0][t.S[v >> 24]] ^ t.Td[1][t.S[(v >> 16) & 0xFF]] ^ t.Td[2][t.S[(v >> 8) & 0xFF]] ^
                    t.Td[3][t.S[v & 0xFF]];
            m_dwDecKey[4 * r + j] = v;
        }
    // The AES instructions read round keys as bytes in memory order, so the words are stored with
    // the top byte first. They expect the same transformed decryption keys as the table path.
    for (int i = 0; i < words; ++i) {
        StoreBE(m_btEncKey + 4 * i, m_dwEncKey[i]);
        StoreBE(m_btDecKey + 4 * i, m_dwDecKey[i]);
    }
    m_nKeyWords = nk;
    m_nRounds = rounds;
    return 1;
}

void CRijndael::EncryptBlock(const BYTE in[16], BYTE out[16]) { EncryptBlocks(in, out, 1); }
void CRijndael::DecryptBlock(const BYTE in[16], BYTE out[16]) { DecryptBlocks(in, out, 1); }

// Both buffers must hold 16 * blocks bytes. With no key set the blocks are copied unchanged, by
// memmove because the buffers may overlap.
void CRijndael::EncryptBlocks(const BYTE* in, BYTE* out, size_t blocks) {
    LOG_ASSERT(m_nRounds > 0);
    if (m_nRounds == 0) {
        if (in != out) std::memmove(out, in, 16 * blocks);
        return;
    }
#ifdef VD_HAVE_AESNI
    if (m_path == PATH_WIDE) return HardwareBlocks<false, true>(m_btEncKey, m_nRounds, in, out, blocks);
    if (m_path == PATH_HARDWARE) return HardwareBlocks<false, false>(m_btEncKey, m_nRounds, in, out, blocks);
#endif
    // Reached when the table path is selected, and the only way on processors without the
    // instruction code.
    const Tables& t = GetTables();
    for (size_t i = 0; i < blocks; ++i) TableEncrypt(t, m_dwEncKey, m_nRounds, in + 16 * i, out + 16 * i);
}

// Works as EncryptBlocks does, but with the reversed schedule; the path chosen applies to both
// directions.
void CRijndael::DecryptBlocks(const BYTE* in, BYTE* out, size_t blocks) {
    LOG_ASSERT(m_nRounds > 0);
    if (m_nRounds == 0) {
        if (in != out) std::memmove(out, in, 16 * blocks);
        return;
    }
#ifdef VD_HAVE_AESNI
    if (m_path == PATH_WIDE) return HardwareBlocks<true, true>(m_btDecKey, m_nRounds, in, out, blocks);
    if (m_path == PATH_HARDWARE) return HardwareBlocks<true, false>(m_btDecKey, m_nRounds, in, out, blocks);
#endif
    const Tables& t = GetTables();
    for (size_t i = 0; i < blocks; ++i) TableDecrypt(t, m_dwDecKey, m_nRounds, in + 16 * i, out + 16 * i);
}

// The cipher shared by both packet functions; a change of its key or path affects the two alike.
CRijndael g_Rijndael;

namespace {
constexpr Settings::Key16 kPacketKey = Settings::PacketKey();
std::once_flag g_keyOnce;

void KeyOnFirstUse() {
    // Runs once even when several threads send or receive first; the others wait until the key is
    // set. It replaces a key given to g_Rijndael earlier, while one set afterwards stays.
    std::call_once(g_keyOnce, [] { g_Rijndael.SetKey(g_btPacketKey, 128); });
}

// 16 bytes give 1 block and 17 give 2. Dividing first avoids the overflow that adding 15 would
// cause near the top of the range.
unsigned RoundedBlocks(unsigned length) { return length / 16 + (length % 16 ? 1 : 0); }
}  // namespace

const BYTE g_btPacketKey[16] = {kPacketKey.bytes[0],  kPacketKey.bytes[1],  kPacketKey.bytes[2],  kPacketKey.bytes[3],
                                kPacketKey.bytes[4],  kPacketKey.bytes[5],  kPacketKey.bytes[6],  kPacketKey.bytes[7],
                                kPacketKey.bytes[8],  kPacketKey.bytes[9],  kPacketKey.bytes[10], kPacketKey.bytes[11],
                                kPacketKey.bytes[12], kPacketKey.bytes[13], kPacketKey.bytes[14], kPacketKey.bytes[15]};

// Returns the number of bytes written, which is length rounded up: 20 gives 2 blocks and 32 bytes.
// Both buffers must have room for the rounded size. Length 0 touches neither buffer.
unsigned DecryptPacket(const BYTE* in, BYTE* out, unsigned length) {
    KeyOnFirstUse();
    if (length == 0) return 0;
    const unsigned blocks = RoundedBlocks(length);
    g_Rijndael.DecryptBlocks(in, out, blocks);
    return blocks * 16;
}

// Rounds as DecryptPacket does. The bytes of in between length and the end of the last block are
// encrypted along with the rest, so they must be readable and should hold what the caller wants as
// padding.
unsigned EncryptPacket(const BYTE* in, BYTE* out, unsigned length) {
    KeyOnFirstUse();
    if (length == 0) return 0;
    const unsigned blocks = RoundedBlocks(length);
    g_Rijndael.EncryptBlocks(in, out, blocks);
    return blocks * 16;
}
