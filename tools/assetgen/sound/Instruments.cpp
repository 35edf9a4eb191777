/*
 * Each sound is built from the synth's primitives: shaped tones, white noise through biquad
 * filters, fades, and mixes at offsets in seconds. Every random detail (detuning, crackle timing,
 * bubble pitch) is drawn from the caller's Random, so the same generator state gives the same
 * samples. The order of draws inside each function is part of the result. Splash, sip and swish
 * retune a band-pass filter sample by sample to sweep their colour.
 */
#include "sound/Instruments.h"

#include <cmath>

namespace assetgen {

Samples clink(Random& random, double frequency, double seconds, double brightness)
{
    ToneShape shape;
    // The ratios 2.32, 4.25 and 6.8 are not whole numbers, which makes the ring inharmonic; each
    // is jittered slightly per call, and its level is scaled by brightness.
    shape.partials = {
        {1.0, 1.0, 9},
        {2.32 + random.range(-0.03, 0.03), 0.55 * brightness, 14},
        {4.25 + random.range(-0.05, 0.05), 0.35 * brightness, 22},
        {6.8 + random.range(-0.08, 0.08), 0.2 * brightness, 30},
    };
    shape.envelope = {0.001, 0.02, 1.0, seconds * 0.3};
    Samples out = tone(frequency, seconds * 0.7, shape, 0.5);
    // A 12 ms burst of noise above 3000 Hz, mixed at the start at 0.35, is the contact tick.
    Samples tick = whiteNoise(random, 0.012);
    filter(tick, Biquad::Kind::HighPass, 3000);
    fade(tick, 0.0005, 0.011);
    mix(out, tick, 0, 0.35);
    return out;
}

Samples thud(Random& random, double frequency, double seconds)
{
    ToneShape shape;
    shape.partials = {{1, 1, 18}, {1.6, 0.3, 30}};
    shape.envelope = {0.003, 0.05, 0.5, seconds * 0.5};
    shape.glideFromRatio = 1.6;
    shape.glideSeconds = 0.04;
    Samples out = tone(frequency, seconds * 0.5, shape, 0.8);
    Samples body = whiteNoise(random, seconds * 0.6);
    filter(body, Biquad::Kind::LowPass, 700);
    fade(body, 0.002, seconds * 0.55);
    mix(out, body, 0, 0.5);
    return out;
}

Samples crunch(Random& random, double seconds)
{
    Samples out = silence(seconds);
    int crackles = 14 + int(random.range(0, 8));
    for (int i = 0; i < crackles; ++i) {
        // Raising the uniform draw to 1.6 bunches crackles early, and gain falls with time: a draw
        // of 0.5 with 0.25 s places a crackle at about 0.066 s, with gain scaled by about 0.74.
        double at = std::pow(random.uniform(), 1.6) * seconds * 0.8;
        double length = random.range(0.006, 0.025);
        Samples bit = whiteNoise(random, length);
        filter(bit, Biquad::Kind::BandPass, random.range(1800, 6000), 1.2);
        fade(bit, 0.0008, length * 0.8);
        mix(out, bit, at, random.range(0.4, 1.0) * (1 - at / seconds));
    }
    return out;
}

Samples splash(Random& random, double seconds, double size)
{
    Samples out = whiteNoise(random, seconds);
    Biquad band(Biquad::Kind::BandPass, 1200, 0.8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kSampleRate;
        // The level ramps up over 30 ms, then decays at a rate divided by size, so larger splashes
        // ring longer; the band centre starts at 700 + 1800/size Hz (2500 Hz at size 1) and
        // settles towards 700 Hz.
        double swell = t < 0.03 ? t / 0.03 : std::exp(-(t - 0.03) * 6 / size);
        band.set(700 + 1800 * std::exp(-t * 5) / size, 0.8);
        out[i] = float(band.process(out[i]) * swell);
    }
    for (int i = 0; i < int(8 * size); ++i)
        mix(out, bubble(random, random.range(500, 1100) / size), random.range(0.08, seconds * 0.7), 0.25);
    return out;
}

Samples sip(Random& random, double seconds)
{
    Samples out = whiteNoise(random, seconds);
    Biquad band(Biquad::Kind::BandPass, 800, 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kSampleRate;
        double p = t / seconds;
        // The level rises and falls once over the sound, with a 23 Hz flutter between 0.7 and 1.0,
        // while the band climbs from 700 to 2600 Hz.
        double level = std::sin(M_PI * p) * (0.7 + 0.3 * std::sin(2 * M_PI * 23 * t));
        band.set(700 + 1900 * p, 4);
        out[i] = float(band.process(out[i]) * level);
    }
    return out;
}

Samples clap(Random& random)
{
    Samples out = whiteNoise(random, 0.09);
    filter(out, Biquad::Kind::BandPass, random.range(900, 1700), 1.1);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(out[i] * std::exp(-double(i) / kSampleRate * 45));
    return out;
}

Samples swish(Random& random, double seconds, double fromHz, double toHz, double q)
{
    Samples out = whiteNoise(random, seconds);
    Biquad band(Biquad::Kind::BandPass, fromHz, q);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double p = double(i) / double(out.size());
        band.set(fromHz * std::pow(toHz / fromHz, p), q);
        out[i] = float(band.process(out[i]) * std::sin(M_PI * std::pow(p, 0.7)));
    }
    return out;
}

Samples bubble(Random& random, double frequency)
{
    ToneShape shape;
    shape.partials = {{1, 1, 0}};
    shape.envelope = {0.002, 0.03, 0.4, 0.03};
    shape.glideFromRatio = 0.6;
    shape.glideSeconds = 0.05;
    return tone(frequency * random.range(0.95, 1.05), 0.04, shape, 0.5);
}

Samples click(Random& random, double frequency)
{
    Samples out = whiteNoise(random, 0.02);
    filter(out, Biquad::Kind::BandPass, frequency, 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(out[i] * std::exp(-double(i) / kSampleRate * 300));
    ToneShape body;
    body.partials = {{1, 1, 60}};
    body.envelope = {0.0005, 0.01, 0.3, 0.01};
    mix(out, tone(frequency / 4, 0.02, body, 0.4), 0);
    return out;
}

} // namespace assetgen
