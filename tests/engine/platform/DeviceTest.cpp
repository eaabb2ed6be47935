/*
 * Checks the device facts a game asks for: an identifier for the install, the system language, and
 * a lock that lets one run at a time use a data folder. Identifier and lock both follow the folder
 * set last, so SetDataFolder comes before each question. Separate runs are played by separate
 * fresh contexts within one process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/Device.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

using namespace engine;

TEST(Device, IdentifierIsStablePerInstall) {
    testsupport::TempDir a, b;
    Device::SetDataFolder(a.Path());
    std::string first = Device::UniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    Device::SetDataFolder(b.Path());
    std::string other = Device::UniqueIdentifier();
    EXPECT_NE(first, other);
    Device::SetDataFolder(a.Path());
    // Going back to the first folder brings back its identifier, so the value belongs to the
    // folder and not to the process.
    EXPECT_EQ(Device::UniqueIdentifier(), first);
    EXPECT_FALSE(Device::Name().empty());
}

TEST(Device, LanguageFromEnvironmentOrOverride) {
    Device::SetLanguageOverride("");
    ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
    // The encoding after the dot is dropped and the underscore becomes a hyphen.
    EXPECT_EQ(Device::SystemLanguage(), "zh-TW");
    ::setenv("LC_ALL", "C", 1);
    // The C locale names no language, so English is the fallback.
    EXPECT_EQ(Device::SystemLanguage(), "en");
    Device::SetLanguageOverride("zh-Hans");
    // The override wins although LC_ALL is still set.
    EXPECT_EQ(Device::SystemLanguage(), "zh-Hans");
    Device::SetLanguageOverride("");
    ::unsetenv("LC_ALL");
}

TEST(Device, OneRunAtATimeHoldsTheDataFolder) {
    testsupport::TempDir dir;
    // Held by pointer so that this run can be ended in the middle of the test.
    auto first = std::make_unique<testsupport::FreshContext>();
    Device::SetDataFolder(dir.Path());
    ASSERT_TRUE(Device::LockDataFolder(0.0));
    EXPECT_TRUE(Device::LockDataFolder(0.0)) << "the holder may ask again";
    {
        testsupport::FreshContext second;  // another run of the game on the same folder
        Device::SetDataFolder(dir.Path());
        Status refused = Device::LockDataFolder(0.1);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.Error().find("in use by another run of the game"), std::string::npos) << refused.Error();
        EXPECT_NE(refused.Error().find(dir.Path()), std::string::npos);
    }
    first.reset();  // the first run ends
    testsupport::FreshContext third;
    Device::SetDataFolder(dir.Path());
    EXPECT_TRUE(Device::LockDataFolder(0.0));
    Device::SetDataFolder(dir.File("missing-parent-is-made"));
    EXPECT_TRUE(Device::LockDataFolder(0.0)) << "a new folder is a new lock";
}
