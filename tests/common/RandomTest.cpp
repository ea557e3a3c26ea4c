/*
 * Checks that a seed fixes the generator's sequence and that values stay within 0 to RAND_MAX15.
 * The state is shared, so each test seeds before drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Common/Random.h"

namespace {

TEST(Random, SeedOneGivesTheLibrarySequence) {
    Common::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(Common::rand(), value);
}

TEST(Random, SameSeedSameSequenceWithin15Bits) {
    Common::srand(12345);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) first.push_back(Common::rand());
    Common::srand(12345);
    int highest = 0;
    for (int i = 0; i < 1000; ++i) {
        const int value = Common::rand();
        EXPECT_EQ(value, first[i]);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, Common::RAND_MAX15);
        highest = std::max(highest, value);
    }
    // Values cut to 14 bits would stop at 16383 and fail here.
    EXPECT_GT(highest, 30000);  // the whole range is used
}

}  // namespace
