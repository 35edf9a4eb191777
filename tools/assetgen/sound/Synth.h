#pragma once
// assetgen synthesis helpers: mono float samples at 44.1 kHz, seeded noise, additive tones with
// envelopes, biquad filters and mixing (also into a loop, where what runs past the end wraps to the
// start, so that a looping sound has no seam). Everything is deterministic for a given seed.

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;
using Samples = std::vector<float>;

std::size_t framesFor(double seconds);

// A small, fast, reproducible generator (splitmix64). Seed it from the sound's name.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    explicit Random(std::string_view name);
    std::uint64_t next();
    double uniform(); // [0, 1)
    double range(double low, double high) { return low + (high - low) * uniform(); }
    double bipolar() { return range(-1, 1); }

private:
    std::uint64_t m_state;
};

// Attack, decay to sustain, hold, release; times in seconds, levels 0..1.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.6;
    double release = 0.2;
    // The level at `t` seconds of a note held for `held` seconds (release starts at `held`).
    double at(double t, double held) const;
    double length(double held) const { return held + release; }
};

// One partial of an additive tone: frequency ratio, amplitude, exponential decay per second.
struct Partial {
    double ratio = 1;
    double amplitude = 1;
    double decay = 0;
};

struct ToneShape {
    std::vector<Partial> partials; // none: a pure sine
    Envelope envelope;
    double vibratoHz = 0;
    double vibratoCents = 0;
    // Pitch glide from `glideFromRatio` × frequency to the frequency over `glideSeconds`.
    double glideFromRatio = 1;
    double glideSeconds = 0;
};

// A note of `held` seconds (plus its release) at `frequency` Hz.
Samples tone(double frequency, double held, ToneShape const& shape, double amplitude = 1);
Samples silence(double seconds);
Samples whiteNoise(Random& random, double seconds);

// Second-order filter (RBJ cookbook); process sample by sample, frequency may change per sample.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };
    Biquad(Kind kind, double frequency, double q) : m_kind(kind) { set(frequency, q); }
    void set(double frequency, double q);
    float process(float x);

private:
    Kind m_kind;
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

void filter(Samples& samples, Biquad::Kind kind, double frequency, double q = 0.707);

// Adds `source` × gain into `target` from `startSeconds`, growing the target as needed.
void mix(Samples& target, Samples const& source, double startSeconds, double gain = 1);
// Adds into a loop of fixed length: what runs past the end continues at the start.
void mixLooped(Samples& loop, Samples const& source, double startSeconds, double gain = 1);
// Joins sounds one after the other with `gapSeconds` between them.
Samples sequence(std::vector<Samples> const& parts, double gapSeconds);

void scale(Samples& samples, double gain);
// Scales so that the loudest sample reaches `peak` (nothing for silence).
void normalize(Samples& samples, double peak = 0.89);
void fade(Samples& samples, double inSeconds, double outSeconds);
// Makes a sound loop without a click: its last `seconds` are cross-faded into its start.
Samples loopable(Samples samples, double seconds);
// Removes near-silence from both ends (threshold relative to the peak), keeping a little margin.
void trimSilence(Samples& samples, double threshold = 0.01, double marginSeconds = 0.02);
// Linear-interpolation resampling from `fromRate` to kSampleRate.
Samples resample(Samples const& samples, int fromRate);

double noteFrequency(int midiNote);

} // namespace assetgen
