/*
 * Checks that a Context keeps engine state apart from that of other contexts. The first tests
 * cover the container itself: when slots are made, in which order they die, and which context is
 * current. The later ones run real services in two contexts by switching between them with Scope,
 * and look for values leaking from one to the other.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Screen.h"
#include "support/TempDir.h"

namespace {

using engine::Context;

// Slots that write their birth and death into a shared journal.
std::vector<std::string>* g_journal = nullptr;

// Each letter makes a type of its own, and so a slot of its own. g_journal must point to a live
// vector whenever one is made or destroyed.
template <char Name>
struct Noted {
    int value = 7;
    Noted() { g_journal->push_back(std::string("make ") + Name); }
    ~Noted() { g_journal->push_back(std::string("free ") + Name); }
};

TEST(Context, SlotsAreMadeOnFirstUseAndDieInReverseOrder) {
    std::vector<std::string> journal;
    g_journal = &journal;
    {
        Context context;
        // Find looks without making the slot, whereas Get makes it on first use.
        EXPECT_EQ(context.Find<Noted<'a'>>(), nullptr);
        EXPECT_TRUE(journal.empty()) << "nothing is made before its first use";
        context.Get<Noted<'b'>>().value = 3;
        context.Get<Noted<'a'>>();
        context.Get<Noted<'c'>>();
        EXPECT_EQ(context.Get<Noted<'b'>>().value, 3) << "the same slot on every use";
        EXPECT_EQ(context.Find<Noted<'b'>>(), &context.Get<Noted<'b'>>());
        EXPECT_EQ(journal, (std::vector<std::string>{"make b", "make a", "make c"}));
    }
    // The slots were first used in the order b, a, c, which is not alphabetical, so the reverse
    // order here can come from their use alone. The journal is declared outside the block to
    // outlive the context.
    EXPECT_EQ(journal, (std::vector<std::string>{"make b", "make a", "make c", "free c", "free a", "free b"}));
    g_journal = nullptr;
}

TEST(Context, ScopeMakesCurrentAndRestoresThePreviousOne) {
    Context& before = Context::Current();
    Context outer, inner;
    {
        Context::Scope a(outer);
        EXPECT_EQ(&Context::Current(), &outer);
        {
            Context::Scope b(inner);
            EXPECT_EQ(&Context::Current(), &inner);
            EXPECT_TRUE(inner.IsCurrent());
        }
        EXPECT_EQ(&Context::Current(), &outer);
    }
    EXPECT_EQ(&Context::Current(), &before);
}

TEST(Context, ACurrentContextThatDiesLeavesTheDefaultCurrent) {
    Context& before = Context::Current();
    {
        Context context;
        // Unlike Scope, MakeCurrent leaves nothing behind to restore the old context, so the
        // destructor has to keep Current() from pointing at a dead object.
        context.MakeCurrent();
        EXPECT_EQ(&Context::Current(), &context);
    }
    EXPECT_EQ(&Context::Current(), &before);
}

TEST(Context, TwoContextsKeepTheirOwnScreenPrefsAndEventsListener) {
    testsupport::TempDir dirA, dirB;
    Context a, b;
    std::vector<std::string> seenA, seenB;
    {
        Context::Scope scope(a);
        engine::SetLogToStderr(false);
        engine::Device::SetDataFolder(dirA.Path());
        engine::Screen::SetSize(640, 480);
        engine::Prefs::SetInt("Level", 4);
        engine::Events::SetListener([&](const nlohmann::json& e) { seenA.push_back(e["event"]); });
    }
    {
        Context::Scope scope(b);
        engine::SetLogToStderr(false);
        engine::Device::SetDataFolder(dirB.Path());
        // The size set in a must not show here, so b still reports the headless defaults.
        EXPECT_EQ(engine::Screen::Width(), engine::Screen::kHeadlessWidth);
        EXPECT_EQ(engine::Screen::Height(), engine::Screen::kHeadlessHeight);
        EXPECT_FALSE(engine::Prefs::HasKey("Level"));
        engine::Prefs::SetInt("Level", 9);
        engine::Events::SetListener([&](const nlohmann::json& e) { seenB.push_back(e["event"]); });
        engine::Events::Emit("in_b");
    }
    {
        // Back in a after b has stored its own values under the same names: Level must still be 4,
        // not 9, and the event must reach the first listener alone.
        Context::Scope scope(a);
        EXPECT_EQ(engine::Screen::Size(), glm::vec2(640, 480));
        EXPECT_EQ(engine::Prefs::GetInt("Level"), 4);
        EXPECT_EQ(engine::Device::DataFolder(), dirA.Path());
        engine::Events::Emit("in_a");
    }
    EXPECT_EQ(seenA, (std::vector<std::string>{"in_a"}));
    EXPECT_EQ(seenB, (std::vector<std::string>{"in_b"}));
}

TEST(Context, AnEngineBelongsToItsContextAndRunsItsFramesThere) {
    Context a, b;
    Context::Scope scope(b);
    EXPECT_FALSE(engine::Engine::Exists());
    {
        // The engine is given a explicitly while b is current, so an engine that simply took the
        // current context would fail the checks below.
        engine::Engine inA(a);
        EXPECT_EQ(&inA.GetScene().context(), &a);
        EXPECT_FALSE(engine::Engine::Exists()) << "b has no engine";
        // The frame has to run with a current and then give b back: the clock read next is b's and
        // still stands at 0.
        inA.Frame(0.5f);
        EXPECT_EQ(engine::Time::FrameCount(), 0) << "b's clock did not move";
        // Declared after inA, so it ends first and the engine is destroyed while b is current; the
        // last check makes sure that b stays so.
        Context::Scope inside(a);
        EXPECT_EQ(&engine::Engine::Get(), &inA);
        EXPECT_EQ(engine::Time::FrameCount(), 1);
        EXPECT_FLOAT_EQ(engine::Time::GameTime(), 0.5f);
    }
    EXPECT_EQ(&Context::Current(), &b);
}

}  // namespace
