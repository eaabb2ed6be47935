/*
 * Checks shuffling and the random generator by properties that hold for a fair shuffle: no element
 * is lost, orders and positions come up about equally often, and equal seeds give equal sequences.
 * The statistical shuffle tests set no seed, so their tolerances are wide, more than five standard
 * deviations. The seed is state shared between tests, which is why the fixture clears it after
 * each one.
 */
#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "util/Tools.h"

namespace {

class ShuffleTest : public ::testing::Test {
protected:
    void TearDown() override { Tools::ClearRandomSeed(); }
};

TEST_F(ShuffleTest, KeepsEveryElement) {
    for (int size : {0, 1, 2, 3, 11, 30}) {
        std::vector<int> list(static_cast<std::size_t>(size));
        std::iota(list.begin(), list.end(), 0);
        Tools::Shuffle(list);
        // Sorting a copy must give back 0 to size - 1, which proves that each value is there
        // exactly once. Sizes 0 and 1 cover lists with nothing to swap.
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < size; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(ShuffleTest, EveryPermutationOfThreeIsAboutEquallyLikely) {
    // 6 orders, 60000 shuffles: each count should be near 10000 (sd about 91).
    std::array<int, 6> counts{};
    for (int n = 0; n < 60000; ++n) {
        std::array<int, 3> list = {0, 1, 2};
        Tools::Shuffle(list);
        // The rank counts the steps from {0, 1, 2} to the shuffled order in lexicographic order:
        // {1, 0, 2} comes after 012 and 021, so its rank is 2.
        int rank = 0;
        std::array<int, 3> probe = {0, 1, 2};
        while (probe != list && std::next_permutation(probe.begin(), probe.end())) ++rank;
        ASSERT_LT(rank, 6);
        ++counts[static_cast<std::size_t>(rank)];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST_F(ShuffleTest, EachPositionIsUniformForLongerLists) {
    // Where element 0 of 11 lands over 22000 shuffles: about 2000 times per place (sd about 43).
    std::array<int, 11> landed{};
    for (int n = 0; n < 22000; ++n) {
        std::vector<int> list(11);
        std::iota(list.begin(), list.end(), 0);
        Tools::Shuffle(list);
        ++landed[static_cast<std::size_t>(std::find(list.begin(), list.end(), 0) - list.begin())];
    }
    for (int c : landed) EXPECT_NEAR(c, 2000, 250);
}

TEST_F(ShuffleTest, SeededRunsRepeatAndGeneratorsDiffer) {
    const auto run = [] {
        std::vector<std::vector<int>> lists;
        for (int k = 0; k < 5; ++k) {
            std::vector<int> list(20);
            std::iota(list.begin(), list.end(), 0);
            Tools::Shuffle(list);
            lists.push_back(list);
        }
        return lists;
    };
    Tools::SetRandomSeed(42);
    const auto first = run();
    // Setting the seed again restarts the sequence, so the second run must repeat all five lists.
    Tools::SetRandomSeed(42);
    EXPECT_EQ(run(), first);
    // Each call makes a new generator, so consecutive shuffles of the same list differ.
    EXPECT_NE(first[0], first[1]);
    Tools::SetRandomSeed(43);
    EXPECT_NE(run(), first);
}

TEST(RandomGenerator, RangeStaysInBoundsAndCoversIt) {
    RandomGenerator random(7);
    std::array<int, 7> seen{};
    for (int n = 0; n < 7000; ++n) {
        const int s = random.Range(0, 7);
        ASSERT_GE(s, 0);
        ASSERT_LT(s, 7);
        ++seen[static_cast<std::size_t>(s)];
    }
    for (int c : seen) EXPECT_NEAR(c, 1000, 150);
    // Empty ranges have a defined result: the lower bound for Range, 0 for Below.
    EXPECT_EQ(random.Range(3, 3), 3);
    EXPECT_EQ(random.Below(0), 0u);
    for (int n = 0; n < 100; ++n) {
        const double u = random.Unit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

}  // namespace
