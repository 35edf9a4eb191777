#include "core/RandomSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

using core::RandomSource;

namespace {

std::vector<std::uint32_t> draw(RandomSource& source, int count)
{
    std::vector<std::uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(source.next());
    return values;
}

} // namespace

TEST(RandomSource, ScriptedValuesComeFirstInOrderThenTheSeededGenerator)
{
    RandomSource reference;
    reference.seed(42);
    auto seeded = draw(reference, 3);

    RandomSource source;
    source.seed(42);
    source.script({ 7, 0, 4294967295u });
    source.script({ 999 });
    EXPECT_EQ(draw(source, 4), (std::vector<std::uint32_t> { 7, 0, 4294967295u, 999 }));
    // The scripted values did not advance the generator.
    EXPECT_EQ(draw(source, 3), seeded);
    EXPECT_EQ(source.drawCount(), 7u);
}

TEST(RandomSource, SameSeedGivesTheSameValuesAndAnotherSeedOthers)
{
    RandomSource a;
    RandomSource b;
    a.seed(20261231);
    b.seed(20261231);
    auto first = draw(a, 16);
    EXPECT_EQ(first, draw(b, 16));

    a.seed(20261231);
    EXPECT_EQ(draw(a, 16), first) << "seeding again restarts the sequence";

    RandomSource c;
    c.seed(20261231ull << 32); // the upper half of the seed counts too
    EXPECT_NE(draw(c, 16), first);
}

TEST(RandomSource, UnseededSourcesDiffer)
{
    RandomSource a;
    RandomSource b;
    EXPECT_NE(draw(a, 8), draw(b, 8));
}

TEST(RandomSource, ValuesCoverTheWholeThirtyTwoBitRange)
{
    RandomSource source;
    source.seed(1);
    std::uint32_t highest = 0;
    std::set<std::uint32_t> lowBits;
    for (auto value : draw(source, 2000)) {
        highest = std::max(highest, value);
        lowBits.insert(value % 1000);
    }
    EXPECT_GT(highest, 0xF0000000u);
    EXPECT_GT(lowBits.size(), 800u);
}

TEST(RandomSource, SharedSourceIsOneInstanceAndCountsDrawsFromEveryThread)
{
    auto& shared = RandomSource::shared();
    EXPECT_EQ(&shared, &RandomSource::shared());
    auto before = shared.drawCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] { draw(shared, 250); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.drawCount(), before + 1000);
}
