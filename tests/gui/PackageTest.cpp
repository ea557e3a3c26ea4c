/*
 * Loads the GUI and input packages from the stage folder, checks the reference each component
 * starts with, and takes the GUI as far as showing its login dialog.
 */
#include <gtest/gtest.h>

#include "Common/Component.h"
#include "Common/Interface/Input.h"
#include "Common/Interface/UInterface.h"
#include "GuiFixture.h"
#include "support/Packages.h"

// The installed packages make their components by name, each with one reference.
TEST(GuiPackages, MakeTheirComponentsByName) {
    // Locals end in reverse order, so the packages are let go before the folder; the components
    // are released by hand before either.
    support::InFolder here(StageFolder());
    support::PackageScope guiPackage("UInterface");
    support::PackageScope inputPackage("Input");
    UInterface* gui = MakeComponentAs<UInterface>("UInterface");
    Input* input = MakeComponentAs<Input>("Input");
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(gui->GetRefCount(), 1);
    EXPECT_EQ(input->GetRefCount(), 1);
    EXPECT_EQ(gui->Create(800, 600, 1), 1);
    ASSERT_NE(gui->GetProbe(), nullptr);
    EXPECT_EQ(gui->GetProbe()->GetMode(), "");
    gui->SetMode("[LOGIN_MODE]");
    EXPECT_EQ(gui->GetProbe()->GetVisibleDialogs(), std::vector<std::string>{"DLG_LOGIN"});
    gui->Release();
    input->Release();
}
