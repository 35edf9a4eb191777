/*
 * Gives uniform 32-bit values from one mutex-guarded state. next() counts every draw and hands out
 * scripted values first, in order, then falls back to the Mersenne Twister. seed() reseeds only
 * the generator, leaving the scripted queue and the count as they are.
 */
#include "core/RandomSource.h"

#include "core/Context.h"

namespace core {

namespace {

std::mt19937 generatorSeededBy(std::uint64_t seed)
{
    // Both 32-bit halves of the seed feed the sequence, so seeds that differ only in their high
    // bits still give different streams.
    std::seed_seq sequence { std::uint32_t(seed), std::uint32_t(seed >> 32) };
    return std::mt19937(sequence);
}

} // namespace

RandomSource& RandomSource::shared()
{
    return Context::current().service<RandomSource>();
}

RandomSource::RandomSource()
{
    std::random_device device;
    m_generator = generatorSeededBy((std::uint64_t(device()) << 32) | device());
}

std::uint32_t RandomSource::next()
{
    std::lock_guard guard(m_lock);
    ++m_draws;
    if (!m_scripted.empty()) {
        auto value = m_scripted.front();
        m_scripted.pop_front();
        return value;
    }
    return std::uint32_t(m_generator());
}

void RandomSource::script(std::vector<std::uint32_t> values)
{
    std::lock_guard guard(m_lock);
    m_scripted.insert(m_scripted.end(), values.begin(), values.end());
}

void RandomSource::seed(std::uint64_t seed)
{
    std::lock_guard guard(m_lock);
    m_generator = generatorSeededBy(seed);
}

std::uint64_t RandomSource::drawCount() const
{
    std::lock_guard guard(m_lock);
    return m_draws;
}

} // namespace core
