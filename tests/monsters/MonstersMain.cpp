// The staged packages the World and the installed models are made with, for the whole program.
#include <gtest/gtest.h>

#include "support/Packages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Graphics", "Scene", "Graphics3D", "Sound", "World"}));
    return RUN_ALL_TESTS();
}
