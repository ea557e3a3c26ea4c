// The process-wide random generator every random choice uses: 15 bits (0..32767), the range the
// game's formulas assume, reseeded by the main loop at each scene switch.
#pragma once

namespace Common {
constexpr int RAND_MAX15 = 32767;
void srand(unsigned seed);
// Before any srand the seed is 1, as in the C library. Any thread.
int rand();  // 0..32767
// 0 .. n-1 from one draw, as the game's formulas write it: rand() x n / 32768 (any n of the int range).
inline int RandBelow(int n) { return static_cast<int>(static_cast<long long>(rand()) * n / (RAND_MAX15 + 1)); }
}  // namespace Common
