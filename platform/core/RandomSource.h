#pragma once
// core::RandomSource: uniform 32-bit random values. Scripted values are used first, in order; then a
// seeded generator (seeded from the system unless seed() was called). Main thread; thread-safe anyway.

#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

namespace core {

class RandomSource {
public:
    // The source of the current core::Context.
    static RandomSource& shared();

    RandomSource();
    std::uint32_t next();

    // Values to answer before the generator, in order (appended to any still waiting).
    void script(std::vector<std::uint32_t> values);
    void seed(std::uint64_t seed);
    // Number of values drawn so far (tests check the count of draws).
    std::uint64_t drawCount() const;

private:
    mutable std::mutex m_lock;
    std::deque<std::uint32_t> m_scripted;
    std::mt19937 m_generator;
    std::uint64_t m_draws = 0;
};

} // namespace core
