/*
 * Feeds a scripted pointer and checks what Pointer::Current() shows after each Poll(). Calls on
 * the script are queued and take effect at the next poll; the press and release edges last for one
 * poll, while the held state stays.
 */
#include <gtest/gtest.h>

#include "engine/ui/Pointer.h"
#include "support/FreshContext.h"

namespace {

TEST(ScriptPointerTest, QueuedCallsReachTheNextPollWithBothEdges) {
    testsupport::FreshContext fresh;
    auto owned = std::make_unique<engine::ScriptPointer>();
    engine::ScriptPointer& p = *owned;
    engine::Pointer::SetSource(std::move(owned));

    p.Press({100, 200});
    engine::Pointer::Poll();
    EXPECT_TRUE(engine::Pointer::Current().buttonDown);
    EXPECT_TRUE(engine::Pointer::Current().buttonHeld);
    EXPECT_EQ(engine::Pointer::Current().position, glm::vec2(100, 200));

    p.MoveBy({5, -5});
    engine::Pointer::Poll();
    EXPECT_FALSE(engine::Pointer::Current().buttonDown);
    EXPECT_TRUE(engine::Pointer::Current().buttonHeld);
    EXPECT_EQ(engine::Pointer::Current().position, glm::vec2(105, 195));

    // Both calls fall between two polls, so one poll reports both edges, and the button ends up
    // held because the press came last.
    p.Release();
    p.Press({1, 1});
    engine::Pointer::Poll();
    EXPECT_TRUE(engine::Pointer::Current().buttonUp);
    EXPECT_TRUE(engine::Pointer::Current().buttonDown);
    EXPECT_TRUE(engine::Pointer::Current().buttonHeld);

    engine::Pointer::Poll();  // nothing queued: held still
    EXPECT_FALSE(engine::Pointer::Current().buttonDown);
    EXPECT_FALSE(engine::Pointer::Current().buttonUp);
    EXPECT_TRUE(engine::Pointer::Current().buttonHeld);
    engine::Pointer::Reset();
    EXPECT_FALSE(engine::Pointer::Current().buttonHeld);
}

}  // namespace
