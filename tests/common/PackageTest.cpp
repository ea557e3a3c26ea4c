/*
 * Exercises loading and unloading of component packages with real shared libraries: which names
 * are accepted, how loads are counted, and when a package's kinds and its unload hook take effect.
 * The package folder is state shared by the whole process, so the fixture points it at the built
 * test packages before each test and resets it afterwards, while some tests redirect it to a
 * temporary folder in between. Whether a package is loaded is mostly judged by asking for one of
 * its kinds through MadeValue. Tests balance their successful loads with unloads, so the next one
 * starts with nothing left over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Component.h"
#include "Common/GlobalMemory.h"
#include "support/Folders.h"
#include "TestComponent.h"

namespace fs = std::filesystem;

namespace {

// Gives 0 when no loaded package makes the kind; the TEST_VALUE constants start at 1, so 0 cannot
// be mistaken for an answer. The component is released before returning because its code lives in
// the package's library and must not be called after the unload.
int MadeValue(const char* kind) {
    ITestComponent* c = MakeComponentAs<ITestComponent>(kind);
    if (!c) return 0;
    const int value = c->GetValue();
    c->Release();
    return value;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override { SetComponentPackageFolder(VD_TEST_PACKAGES); }
    void TearDown() override { SetComponentPackageFolder(nullptr); }
    // A fresh folder of its own.
    support::TempFolder m_temp{"vd-common"};
};

TEST_F(PackageTest, LoadedPackageMakesItsKindsUntilUnloaded) {
    ASSERT_NE(LoadComponentPackage("TestPkgA"), 0);
    ASSERT_NE(LoadComponentPackage("TestPkgB"), 0);
    EXPECT_EQ(MadeValue("TestA"), TEST_VALUE_A);
    EXPECT_EQ(MadeValue("TestB"), TEST_VALUE_B);
    EXPECT_NE(UnloadComponentPackage("TestPkgA"), 0);
    EXPECT_EQ(MadeValue("TestA"), 0);
    EXPECT_EQ(MadeValue("TestB"), TEST_VALUE_B);
    EXPECT_NE(UnloadComponentPackage("TestPkgB"), 0);
    EXPECT_EQ(MadeValue("TestB"), 0);
}

TEST_F(PackageTest, MissingPackageIsSilent) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadComponentPackage("NoSuchPackage"), 0);
    EXPECT_EQ(UnloadComponentPackage("NoSuchPackage"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PackageTest, BrokenPackagesAreIgnored) {
    // This one is a real shared library without a package entry, whereas Garbage below is not a
    // library at all. The unload answering 0 shows that a failed load leaves no count behind.
    EXPECT_EQ(LoadComponentPackage("TestPkgNoEntry"), 0);
    EXPECT_EQ(UnloadComponentPackage("TestPkgNoEntry"), 0);

    const fs::path folder = m_temp.Path();
    std::ofstream(folder / "Garbage.so") << "not a shared library";
    SetComponentPackageFolder(folder.c_str());
    EXPECT_EQ(LoadComponentPackage("Garbage"), 0);
    EXPECT_EQ(UnloadComponentPackage("Garbage"), 0);
}

TEST_F(PackageTest, NamesThatAreNotPlainAreRefused) {
    // Every refused name below would reach a loadable copy of TestPkgA if it became a path.
    const fs::path root = m_temp.Path();
    const fs::path folder = root / "pkgs";
    const fs::path original = fs::path(VD_TEST_PACKAGES) / "TestPkgA.so";
    fs::create_directories(folder / "sub");
    // With .so appended, "../TestPkgA" would land on the copy in root and "TestPkgA.so" on
    // TestPkgA.so.so, so their refusal cannot come from an absent file.
    for (const fs::path& copy : {folder / "TestPkgA.so", folder / "sub" / "TestPkgA.so", root / "TestPkgA.so",
                                 folder / "TestPkgA.so.so", folder / "Test PkgA.so", folder / "TestPkgA .so",
                                 folder / "TestPkgA\\.so"})
        fs::copy_file(original, copy);
    SetComponentPackageFolder(folder.c_str());

    const std::string absolute = (root / "TestPkgA").string();
    const std::string tooLong(65, 'a');
    const char* refused[] = {"sub/TestPkgA", "../TestPkgA", "./TestPkgA", "TestPkgA.so", "Test PkgA", "TestPkgA ",
                             "TestPkgA\\", "..", ".", "", absolute.c_str(), tooLong.c_str(), "TestPkgA\n", nullptr};
    for (const char* name : refused) {
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(LoadComponentPackage(name), 0);
        EXPECT_EQ(MadeValue("TestA"), 0);
        EXPECT_EQ(UnloadComponentPackage(name), 0);
    }
    // The plain name loads the same folder's copy.
    ASSERT_NE(LoadComponentPackage("TestPkgA"), 0);
    EXPECT_EQ(MadeValue("TestA"), TEST_VALUE_A);
    EXPECT_NE(UnloadComponentPackage("TestPkgA"), 0);
}

TEST_F(PackageTest, PlainNamesMayUseDigitsUnderscoresAndHyphens) {
    const fs::path folder = m_temp.Path();
    fs::copy_file(fs::path(VD_TEST_PACKAGES) / "TestPkgB.so", folder / "Pkg_2-b.so");
    SetComponentPackageFolder(folder.c_str());
    ASSERT_NE(LoadComponentPackage("Pkg_2-b"), 0);
    // The kind keeps its name although the file was renamed: kinds come from the package's own
    // table.
    EXPECT_EQ(MadeValue("TestB"), TEST_VALUE_B);
    EXPECT_NE(UnloadComponentPackage("Pkg_2-b"), 0);
}

TEST_F(PackageTest, LoadsAreCountedPerName) {
    ASSERT_NE(LoadComponentPackage("TestPkgA"), 0);
    ASSERT_NE(LoadComponentPackage("TestPkgA"), 0);
    EXPECT_NE(UnloadComponentPackage("TestPkgA"), 0);
    EXPECT_EQ(MadeValue("TestA"), TEST_VALUE_A);  // one load is left
    EXPECT_NE(UnloadComponentPackage("TestPkgA"), 0);
    EXPECT_EQ(MadeValue("TestA"), 0);
    // Two loads allow two unloads; the third finds nothing to take back.
    EXPECT_EQ(UnloadComponentPackage("TestPkgA"), 0);
}

TEST_F(PackageTest, UnloadHookEndsSharedInstanceAtLastUnload) {
    const size_t before = GlobalMemory.GetLiveBlocks();
    ASSERT_NE(LoadComponentPackage("TestPkgA"), 0);
    ASSERT_NE(LoadComponentPackage("TestPkgA"), 0);
    ITestComponent* first = MakeComponentAs<ITestComponent>("TestShared");
    ITestComponent* second = MakeComponentAs<ITestComponent>("TestShared");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetValue(), TEST_VALUE_SHARED);
    // The constructor takes one reference and each of the two CreateShared calls adds another: 1 +
    // 2 = 3.
    EXPECT_EQ(first->GetRefCount(), 3);  // the package's own and ours
    first->Release();
    second->Release();
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), before + 1);  // the package still holds it

    EXPECT_NE(UnloadComponentPackage("TestPkgA"), 0);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), before + 1);  // not the last unload: the hook has not run
    EXPECT_EQ(MadeValue("TestA"), TEST_VALUE_A);

    EXPECT_NE(UnloadComponentPackage("TestPkgA"), 0);
    // The hook dropped the last reference, which frees the instance. Both references taken above
    // had to be released first, or the block would still be live here.
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), before);
    EXPECT_EQ(MadeValue("TestShared"), 0);
    EXPECT_EQ(MadeValue("TestA"), 0);
}

// The hook clears g_pShared, so the second round gets a new instance and not a pointer to the
// freed one.
TEST_F(PackageTest, PackageCanBeLoadedAgainAfterItsLastUnload) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(LoadComponentPackage("TestPkgA"), 0);
        EXPECT_EQ(MadeValue("TestShared"), TEST_VALUE_SHARED);
        EXPECT_NE(UnloadComponentPackage("TestPkgA"), 0);
        EXPECT_EQ(MadeValue("TestShared"), 0);
    }
}

}  // namespace
