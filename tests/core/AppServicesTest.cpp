/*
 * Checks that AppServices::get() answers with the product's defaults, with a fake while one is
 * alive, and with the defaults again afterwards.
 */
#include "TestSupport.h"
#include "core/AppServices.h"

#include <gtest/gtest.h>

TEST (AppServices, DefaultAnswersAreTheProductsAndTheFolderIsCreated)
{
    testsupport::TempFolder config;
    // Must be set before getAppDataFolder() is called, which creates its folder beneath this path.
    testsupport::ScopedEnvironment c ("XDG_CONFIG_HOME", config.path().getFullPathName());

    auto& services = AppServices::get();
    EXPECT_EQ (services.getAppName(), "Corvella Pro");
    EXPECT_EQ (services.getAppNameCopy(), "CorvellaPro");
    const auto folder = services.getAppDataFolder();
    EXPECT_EQ (folder, config.file ("Corvella Pro"));
    EXPECT_TRUE (folder.isDirectory());
}

TEST (AppServices, AnInstalledFakeIsUsedUntilItGoes)
{
    {
        testsupport::FakeAppServices fake;
        EXPECT_EQ (&AppServices::get(), &fake);
        EXPECT_TRUE (AppServices::get().getAppDataFolder().isAChildOf (fake.root.path()));
    }
    EXPECT_NE (dynamic_cast<DefaultAppServices*> (&AppServices::get()), nullptr);
}
