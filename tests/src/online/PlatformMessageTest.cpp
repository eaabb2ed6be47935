#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "online/PlatformMessage.h"

TEST(PlatformMessage, DispatchesByNameBeforeTheFirstSemicolon) {
    engine::Engine e;
    auto* pm = e.GetScene().CreateGameObject("PlatformMessage")->AddComponent<PlatformMessage>();
    std::vector<std::string> got, empty;
    pm->RegPlatformMsg(
        "Buy", [&](std::string a) { got.push_back(a); }, 5);
    pm->RegPlatformMsg(
        "", [&](std::string a) { empty.push_back(a); }, 1);

    struct Case {
        const char* message;
        std::vector<std::string> expected;
    };
    for (const Case& c :
         {Case{"Buy;a;b", {"a;b"}}, Case{"Buy;", {""}}, Case{"Buy", {}}, Case{"Other;x", {}}, Case{"buy;x", {}}}) {
        got.clear();
        pm->CallBackHandle(c.message);
        EXPECT_EQ(got, c.expected) << c.message;
    }
    pm->CallBackHandle(";lead");
    EXPECT_EQ(empty, (std::vector<std::string>{"lead"}));
    pm->CallBackHandle(";again");
    EXPECT_EQ(empty.size(), 1u) << "one delivery, then gone";
    EXPECT_EQ(pm->msgHandleList.size(), pm->msgHandleTimes.size());
}

TEST(PlatformMessage, CountsDeliveriesAndReplacesRegistrations) {
    engine::Engine e;
    auto* pm = e.GetScene().CreateGameObject("PlatformMessage")->AddComponent<PlatformMessage>();
    int first = 0, second = 0, once = 0;
    pm->RegPlatformMsg(
        "m", [&](std::string) { ++first; }, 2);
    for (int i = 0; i < 3; ++i) pm->CallBackHandle("m;x");
    EXPECT_EQ(first, 2);
    EXPECT_FALSE(pm->msgHandleList.count("m"));

    pm->RegPlatformMsg(
        "m", [&](std::string) { ++first; }, 3);
    pm->CallBackHandle("m;x");
    pm->RegPlatformMsg(
        "m", [&](std::string) { ++second; }, 1);
    pm->CallBackHandle("m;x");
    pm->CallBackHandle("m;x");
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);

    for (int times : {0, -4}) {
        once = 0;
        pm->RegPlatformMsg(
            "z", [&](std::string) { ++once; }, times);
        pm->CallBackHandle("z;");
        pm->CallBackHandle("z;");
        EXPECT_EQ(once, 1) << times;
    }
}
