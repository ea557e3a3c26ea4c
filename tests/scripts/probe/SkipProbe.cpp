// A real test program for test.sh's own test: one test passes, the other skips when asked to, so that a
// skip is seen through ctest as the project's tests are registered.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(Probe, Passes) { SUCCEED(); }

TEST(Probe, SkipsWhenAsked) {
    if (std::getenv("VD_PROBE_SKIP")) GTEST_SKIP() << "asked to skip";
}
