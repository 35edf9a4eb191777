/*
 * Provides the building blocks for generated sounds, all working on mono float buffers at
 * kSampleRate. framesFor converts seconds to frame counts for every length and offset. Random
 * gives a reproducible stream seeded from a sound's name. tone combines decaying partials, an
 * optional glide and vibrato with an Envelope evaluated per sample. Biquad keeps its own input and
 * output history, so it can be retuned between samples. The remaining functions combine buffers
 * (mix, mixLooped, sequence) or reshape them (normalize, fade, loopable, trimSilence, resample).
 */
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

std::size_t framesFor(double seconds)
{
    // Rounds to the nearest frame: 0.5 s gives 22050 frames, and zero or negative times give none.
    return seconds <= 0 ? 0 : std::size_t(std::lround(seconds * kSampleRate));
}

Random::Random(std::string_view name)
    : m_state(1469598103934665603ull)
{
    // Mixes each byte of the name into the state by xor and multiply, so the same name always
    // gives the same sequence.
    for (unsigned char c : name)
        m_state = (m_state ^ c) * 1099511628211ull;
}

std::uint64_t Random::next()
{
    // The state advances by a fixed step on every call; the shifts and multiplies below only
    // scramble the output, not the state.
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Random::uniform()
{
    // The shift keeps the top 53 bits, which a double holds exactly; scaled this way the result
    // lies in [0, 1) and never reaches 1.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Envelope::at(double t, double held) const
{
    auto sustained = [&](double time) {
        // A zero attack or decay jumps straight to its end level instead of dividing by zero.
        if (time < attack)
            return attack > 0 ? time / attack : 1.0;
        time -= attack;
        if (time < decay)
            return 1.0 - (1.0 - sustain) * (decay > 0 ? time / decay : 1.0);
        return sustain;
    };
    if (t < 0)
        return 0;
    if (t < held)
        return sustained(t);
    double released = t - held;
    if (released >= release)
        return 0;
    // Release fades linearly from the level reached at `held`. With the defaults and held 0.05,
    // the level is 0.82 at t = 0.05 and 0.41 at t = 0.15.
    return sustained(held) * (1.0 - released / release);
}

Samples tone(double frequency, double held, ToneShape const& shape, double amplitude)
{
    // An empty partial list falls back to a single sine of ratio 1, amplitude 1 and no decay.
    static std::vector<Partial> const sine(1, Partial{});
    auto const& partials = shape.partials.empty() ? sine : shape.partials;
    Samples out(framesFor(shape.envelope.length(held)));
    std::vector<double> phases(partials.size(), 0.0);
    double const dt = 1.0 / kSampleRate;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) * dt;
        double f = frequency;
        if (shape.glideSeconds > 0 && t < shape.glideSeconds) {
            double progress = t / shape.glideSeconds;
            // The exponent equals (1 - progress)², so the pitch starts at glideFromRatio ×
            // frequency and eases into the target, changing fastest at the start.
            f *= std::pow(shape.glideFromRatio, 1.0 - progress * (2 - progress));
        }
        if (shape.vibratoHz > 0)
            f *= std::pow(2.0, shape.vibratoCents / 1200.0 * std::sin(2 * M_PI * shape.vibratoHz * t) * std::min(1.0, t * 4));
        double value = 0;
        for (std::size_t p = 0; p < partials.size(); ++p) {
            auto const& partial = partials[p];
            double pf = f * partial.ratio;
            // Partials at or above 22050 Hz are skipped to avoid aliasing; their phase simply
            // stops advancing.
            if (pf >= kSampleRate / 2.0)
                continue;
            // Phase is accumulated from the current frequency rather than computed from t, so
            // glides and vibrato change pitch without jumps.
            phases[p] += 2 * M_PI * pf * dt;
            if (phases[p] > 2 * M_PI)
                phases[p] -= 2 * M_PI;
            value += partial.amplitude * std::exp(-partial.decay * t) * std::sin(phases[p]);
        }
        out[i] = float(value * shape.envelope.at(t, held) * amplitude);
    }
    return out;
}

Samples silence(double seconds)
{
    return Samples(framesFor(seconds), 0.0f);
}

Samples whiteNoise(Random& random, double seconds)
{
    Samples out(framesFor(seconds));
    for (auto& s : out)
        s = float(random.bipolar());
    return out;
}

void Biquad::set(double frequency, double q)
{
    // Clamping to 10–19845 Hz keeps w0 below the Nyquist limit, so swept centres that go negative
    // or too high still give a stable filter.
    frequency = std::clamp(frequency, 10.0, kSampleRate * 0.45);
    double w0 = 2 * M_PI * frequency / kSampleRate;
    double alpha = std::sin(w0) / (2 * q);
    double cosw = std::cos(w0);
    double a0 = 1 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (m_kind) {
    case Kind::LowPass:
        b0 = (1 - cosw) / 2;
        b1 = 1 - cosw;
        b2 = (1 - cosw) / 2;
        break;
    case Kind::HighPass:
        b0 = (1 + cosw) / 2;
        b1 = -(1 + cosw);
        b2 = (1 + cosw) / 2;
        break;
    case Kind::BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
    }
    // All coefficients are divided by a0, so process needs no leading division.
    m_b0 = b0 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_a1 = -2 * cosw / a0;
    m_a2 = (1 - alpha) / a0;
}

float Biquad::process(float x)
{
    // Direct form I. The history is kept across calls to set, so retuning mid-stream does not
    // click.
    double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return float(y);
}

void filter(Samples& samples, Biquad::Kind kind, double frequency, double q)
{
    Biquad biquad(kind, frequency, q);
    for (auto& s : samples)
        s = biquad.process(s);
}

void mix(Samples& target, Samples const& source, double startSeconds, double gain)
{
    // The offset is rounded to frames: 0.3 s starts at frame 13230.
    std::size_t start = framesFor(startSeconds);
    if (target.size() < start + source.size())
        target.resize(start + source.size(), 0.0f);
    for (std::size_t i = 0; i < source.size(); ++i)
        target[start + i] += float(source[i] * gain);
}

void mixLooped(Samples& loop, Samples const& source, double startSeconds, double gain)
{
    if (loop.empty())
        return;
    // Both the start and every index wrap modulo the loop length, so a source longer than the loop
    // wraps around more than once.
    std::size_t start = framesFor(startSeconds) % loop.size();
    for (std::size_t i = 0; i < source.size(); ++i)
        loop[(start + i) % loop.size()] += float(source[i] * gain);
}

Samples sequence(std::vector<Samples> const& parts, double gapSeconds)
{
    Samples out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The gap goes only between parts, never before the first or after the last.
        if (i > 0)
            out.resize(out.size() + framesFor(gapSeconds), 0.0f);
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

void scale(Samples& samples, double gain)
{
    for (auto& s : samples)
        s = float(s * gain);
}

void normalize(Samples& samples, double peak)
{
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // Near-silent buffers are left alone rather than boosted by a huge gain.
    if (loudest > 1e-9f)
        scale(samples, peak / loudest);
}

void fade(Samples& samples, double inSeconds, double outSeconds)
{
    std::size_t in = std::min(framesFor(inSeconds), samples.size());
    std::size_t out = std::min(framesFor(outSeconds), samples.size());
    for (std::size_t i = 0; i < in; ++i)
        samples[i] = float(samples[i] * double(i) / double(in));
    for (std::size_t i = 0; i < out; ++i)
        samples[samples.size() - 1 - i] = float(samples[samples.size() - 1 - i] * double(i) / double(out));
}

Samples loopable(Samples samples, double seconds)
{
    // The overlap is capped at half the sound, so the cross-faded tail never reaches back into
    // itself.
    std::size_t overlap = std::min(framesFor(seconds), samples.size() / 2);
    if (overlap == 0)
        return samples;
    std::size_t length = samples.size() - overlap;
    for (std::size_t i = 0; i < overlap; ++i) {
        double w = double(i) / double(overlap);
        // Equal-power cross-fade: the tail fades out over the start as the start fades in.
        samples[i] = float(samples[i] * std::sin(w * M_PI / 2) + samples[length + i] * std::cos(w * M_PI / 2));
    }
    // The result is shorter by the overlap: 2.3 s with 0.25 s gives 90405 of 101430 frames. Its
    // end runs into what was the tail's first sample, which is where the start's blend begins.
    samples.resize(length);
    return samples;
}

void trimSilence(Samples& samples, double threshold, double marginSeconds)
{
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // An all-zero buffer has nothing to keep and becomes empty.
    if (loudest <= 0) {
        samples.clear();
        return;
    }
    float limit = float(loudest * threshold);
    std::size_t first = 0, last = samples.size();
    while (first < samples.size() && std::fabs(samples[first]) < limit)
        ++first;
    while (last > first && std::fabs(samples[last - 1]) < limit)
        --last;
    std::size_t margin = framesFor(marginSeconds);
    // The margin is added back on both sides, clamped to the buffer's ends.
    first = first > margin ? first - margin : 0;
    last = std::min(samples.size(), last + margin);
    samples = Samples(samples.begin() + std::ptrdiff_t(first), samples.begin() + std::ptrdiff_t(last));
}

Samples resample(Samples const& samples, int fromRate)
{
    if (fromRate == kSampleRate || samples.empty())
        return samples;
    double ratio = double(fromRate) / kSampleRate;
    // Going from 22050 Hz gives a ratio of 0.5 and twice as many output frames, each read at
    // half-frame steps.
    Samples out(std::size_t(double(samples.size()) / ratio));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double position = double(i) * ratio;
        std::size_t index = std::size_t(position);
        double frac = position - double(index);
        float a = samples[std::min(index, samples.size() - 1)];
        // Indices are clamped to the last sample, so the final frames interpolate against
        // themselves instead of reading past the end.
        float b = samples[std::min(index + 1, samples.size() - 1)];
        out[i] = float(a + (b - a) * frac);
    }
    return out;
}

double noteFrequency(int midiNote)
{
    // MIDI note 69 gives 440 Hz; each semitone multiplies by 2^(1/12), so note 60 gives about
    // 261.6 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

} // namespace assetgen
