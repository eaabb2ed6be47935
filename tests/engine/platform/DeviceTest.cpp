#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Device.h"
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
    EXPECT_EQ(Device::UniqueIdentifier(), first);
    EXPECT_FALSE(Device::Name().empty());
}

TEST(Device, LanguageFromEnvironmentOrOverride) {
    Device::SetLanguageOverride("");
    ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(Device::SystemLanguage(), "zh-TW");
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Device::SystemLanguage(), "en");
    Device::SetLanguageOverride("zh-Hans");
    EXPECT_EQ(Device::SystemLanguage(), "zh-Hans");
    Device::SetLanguageOverride("");
    ::unsetenv("LC_ALL");
}
