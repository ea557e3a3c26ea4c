// The staged packages the World draws and is made with, for the whole program.
#include <gtest/gtest.h>

#include "support/Packages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Scene", "Graphics3D", "World"}));
    return RUN_ALL_TESTS();
}
