/*
 * Pins down a pool that hands out slot indices, each with a generation that tells the slot's
 * present user from earlier ones. Lookups need both numbers, so an id kept after its slot was
 * freed finds nothing, even once the slot is in use again. The pool is tested alone first, for
 * reuse order, lookup and iteration, and then through the joints of a physics world.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsTestContext.h"
#include "engine/physics/SlotPool.h"

namespace engine::test {
namespace {

using detail::SlotPool;

TEST(SlotPool, FreedSlotsAreReusedLastFirstWithANewGenerationAndAFreshValue) {
    // An owning pointer makes the clean-up visible: a null value after Free shows that the old one
    // was let go.
    SlotPool<std::unique_ptr<int>> pool;
    const uint32_t a = pool.Allocate();
    const uint32_t b = pool.Allocate();
    const uint32_t c = pool.Allocate();
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(c, 2u);
    EXPECT_EQ(pool.Generation(b), 1u) << "the first generation issued is 1; 0 is the empty id";
    pool.At(b) = std::make_unique<int>(7);

    // The order matters below: a is freed before b, so b (1) comes back first, then a (0), and
    // only then is slot 3 added.
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.At(b), nullptr) << "a freed slot releases what its value owned";
    EXPECT_EQ(pool.Count(), 1u);
    // Freeing lowers the count but keeps the slots.
    EXPECT_EQ(pool.Capacity(), 3u);

    EXPECT_EQ(pool.Allocate(), b) << "the last freed slot comes back first";
    EXPECT_EQ(pool.Generation(b), 2u);
    EXPECT_EQ(pool.At(b), nullptr) << "a reused slot starts from a default value";
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.Allocate(), 3u) << "no free slot left: a new one at the end";
    EXPECT_EQ(pool.Count(), 4u);
}

TEST(SlotPool, OnlyTheLiveIndexAndGenerationFindAValue) {
    SlotPool<int> pool;
    const uint32_t kept = pool.Allocate();
    pool.At(kept) = 5;
    const uint32_t reused = pool.Allocate();
    const uint32_t oldGeneration = pool.Generation(reused);
    pool.Free(reused);
    const uint32_t freed = pool.Allocate();
    ASSERT_EQ(freed, reused);
    // The slot has now been used and freed twice, so it has an earlier generation and a last one.
    // Neither may find it while it is free.
    pool.Free(freed);

    struct Case {
        const char* what;
        uint32_t index;
        uint32_t generation;
        bool found;
    };
    const Case cases[] = {
        {"the live id", kept, pool.Generation(kept), true},
        {"the empty generation", kept, 0, false},
        {"a later generation", kept, pool.Generation(kept) + 1, false},
        {"a freed slot, its last id", freed, pool.Generation(freed), false},
        {"a freed slot, an earlier id", freed, oldGeneration, false},
        {"past the end", 9, 1, false},
    };
    // Get answers a miss with null, also for index 9 in a pool of two slots, so callers can pass
    // an id without checking it first.
    for (const Case& c : cases) {
        EXPECT_EQ(pool.Get(c.index, c.generation) != nullptr, c.found) << c.what;
    }
    EXPECT_EQ(*pool.Get(kept, pool.Generation(kept)), 5);

    pool.Allocate();  // the freed slot again, one generation on
    EXPECT_EQ(pool.Get(freed, oldGeneration), nullptr) << "a stale id never finds the slot's new value";
    EXPECT_NE(pool.Get(freed, pool.Generation(freed)), nullptr);
}

TEST(SlotPool, ForEachLiveVisitsLiveSlotsInIndexOrder) {
    SlotPool<int> pool;
    // A new pool gives the indices 0 to 4 in turn, so each value is ten times its index and a
    // mix-up in the visit would show.
    for (int i = 0; i < 5; ++i) pool.At(pool.Allocate()) = i * 10;
    pool.Free(1);
    pool.Free(3);
    std::vector<uint32_t> indices;
    std::vector<int> values;
    pool.ForEachLive([&](uint32_t index, int& value) {
        indices.push_back(index);
        values.push_back(value);
    });
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(values, (std::vector<int>{0, 20, 40}));
}

// Bodies and joints share the pool: a joint's slot is reused the same way and its old id reads as missing.
TEST(SlotPool, WorldJointIdsGoStaleWhenTheirSlotIsReused) {
    PhysicsTestContext ctx;
    const BodyId body = ctx.Capsule({0, 1, 0});
    const JointId first = ctx.world.CreateJoint({.body = body});
    ctx.world.DestroyJoint(first);
    EXPECT_FALSE(ctx.world.IsValid(first));
    const JointId second = ctx.world.CreateJoint({.body = body});
    // Same slot, new generation: this is what makes the stale destroy further down a real test,
    // since by index alone it would remove the second joint.
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second.generation, first.generation);
    EXPECT_FALSE(ctx.world.IsValid(first));
    EXPECT_TRUE(ctx.world.IsValid(second));
    ctx.world.DestroyJoint(first);  // stale: ignored
    EXPECT_TRUE(ctx.world.IsValid(second));
    ctx.world.DestroyBody(body);
    EXPECT_FALSE(ctx.world.IsValid(second)) << "a body takes its joints with it";
    EXPECT_FALSE(ctx.world.IsValid(JointId{}));
}

}  // namespace
}  // namespace engine::test
