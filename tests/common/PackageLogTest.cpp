// The package log: one call installs the writer for the packages' lines and the platform layer's, and
// null brings standard error back for both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/PackageLog.h"
#include "Platform/Log.h"

namespace {

std::vector<std::string> g_lines;

void Keep(const char* text) { g_lines.push_back(text); }

TEST(PackageLog, OneWriterTakesThePackagesAndThePlatformsLines) {
    g_lines.clear();
    SetPackageLogWriter(Keep);
    WritePackageLog("World: %s", "a package's line");
    Platform::WriteLog("Platform: %s", "a loader's line");
    for (int i = 0; i < 2; ++i) {
        WritePackageLogOnce("package log test", "Model: once %d", i);
        Platform::WriteLogOnce("package log test", "Platform: the same key %d", i);
    }
    EXPECT_EQ(g_lines, (std::vector<std::string>{"World: a package's line", "Platform: a loader's line",
                                                 "Model: once 0"}));

    SetPackageLogWriter(nullptr);
    testing::internal::CaptureStderr();
    WritePackageLog("GUI: %d", 1);
    Platform::WriteLog("Platform: %d", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GUI: 1\nPlatform: 2\n");
    EXPECT_EQ(g_lines.size(), 3u);
}

}  // namespace
