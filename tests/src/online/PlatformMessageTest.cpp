/*
 * Checks how PlatformMessage splits a text into a handler name and an argument, and how a
 * registration runs out after its number of deliveries. Two tests call CallBackHandle directly.
 * The third takes the full path: another thread posts into the NativeMessages inbox, and the next
 * engine frame empties it and calls the handlers.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "online/PlatformMessage.h"
#include "platform/android/NativeCall.h"
#include "support/FreshContext.h"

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
    // Only the first semicolon splits, so a;b arrives as one argument. Without a semicolon nothing
    // is delivered, and names are case-sensitive. Two of the five allowed deliveries are used, so
    // the limit explains none of the empty results.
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
    // Handlers and their remaining counts sit in two containers, and a used-up name has to leave
    // both.
    EXPECT_EQ(pm->msgHandleList.size(), pm->msgHandleTimes.size());
}

TEST(PlatformMessage, CountsDeliveriesAndReplacesRegistrations) {
    engine::Engine e;
    auto* pm = e.GetScene().CreateGameObject("PlatformMessage")->AddComponent<PlatformMessage>();
    int first = 0, second = 0, once = 0;
    pm->RegPlatformMsg(
        "m", [&](std::string) { ++first; }, 2);
    // Three messages meet a limit of two: the third finds no handler, because the name was removed
    // with the second delivery.
    for (int i = 0; i < 3; ++i) pm->CallBackHandle("m;x");
    EXPECT_EQ(first, 2);
    EXPECT_FALSE(pm->msgHandleList.count("m"));

    pm->RegPlatformMsg(
        "m", [&](std::string) { ++first; }, 3);
    pm->CallBackHandle("m;x");
    // Registering the name again replaces both handler and count. The two deliveries left from the
    // old limit of 3 are lost, so the last message reaches nobody and second stays at 1.
    pm->RegPlatformMsg(
        "m", [&](std::string) { ++second; }, 1);
    pm->CallBackHandle("m;x");
    pm->CallBackHandle("m;x");
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);

    // A count of zero or below behaves like 1.
    for (int times : {0, -4}) {
        once = 0;
        pm->RegPlatformMsg(
            "z", [&](std::string) { ++once; }, times);
        pm->CallBackHandle("z;");
        pm->CallBackHandle("z;");
        EXPECT_EQ(once, 1) << times;
    }
}

TEST(PlatformMessage, DeliversThePluginsQueuedTextsOnTheMainThreadEachFrame) {
    testsupport::FreshContext fresh;
    std::vector<std::string> logs;
    engine::SetLogToStderr(false);
    int sink = engine::AddLogSink([&](std::string_view t) { logs.emplace_back(t); });
    {
        engine::Engine e;
        auto* pm = e.GetScene().CreateGameObject("PlatformMessage")->AddComponent<PlatformMessage>();
        std::vector<std::string> got;
        std::vector<std::thread::id> threads;
        pm->RegPlatformMsg(
            "m",
            [&](std::string a) {
                got.push_back(a);
                threads.push_back(std::this_thread::get_id());
            },
            100);
        NativeMessages& inbox = NativeCall::Instance().Messages();
        std::thread poster([&] {
            for (const char* m : {"m;1", "m;2", "x;3", "m;4"}) EXPECT_TRUE(inbox.Post(m));
            // The two bytes of "m;" push this text over kMaxBytes, so Post refuses it and the
            // inbox counts it as dropped.
            EXPECT_FALSE(inbox.Post("m;" + std::string(NativeMessages::kMaxBytes, 'x')));
        });
        poster.join();
        EXPECT_TRUE(got.empty()) << "nothing is delivered outside the frame";
        e.Frame(1.0f / 60.0f);
        EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "4"}));
        EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
        // The unhandled x;3 leaves no log line; the one drop is the oversized text.
        EXPECT_EQ(logs, std::vector<std::string>{"PlatformMessage: dropped 1 native messages (too long or too many)"});

        // A flood keeps the first texts, up to the bound, and reports the rest once.
        for (std::size_t i = 0; i < NativeMessages::kMaxPending + 5; ++i) inbox.Post("m;f");
        got.clear();
        e.Frame(1.0f / 60.0f);
        // 100 deliveries minus the three already made leaves 97; x;3 cost none.
        EXPECT_EQ(got.size(), 97u) << "the registration's deliveries left";
        EXPECT_EQ(logs.back(), "PlatformMessage: dropped 5 native messages (too long or too many)");
        e.Frame(1.0f / 60.0f);
        // A frame without new drops logs nothing, so the drop count starts over once reported.
        EXPECT_EQ(logs.size(), 2u);
        EXPECT_TRUE(inbox.TakeAll().empty());
    }
    // The sink writes into logs, so it is removed before that vector goes out of scope.
    engine::RemoveLogSink(sink);
}
