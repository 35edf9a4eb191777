// The radio's two tunes, about 20 s each: a bouncy tea-party tune and a gentle steel-guitar waltz.
// Every note is mixed into a loop of exactly the tune's length, so the tails of the last notes ring
// into the first bar and the track loops without a seam.

#include "Families.h"
#include "sound/Instruments.h"

#include <cmath>

namespace assetgen {
namespace {

struct Note {
    int pitch; // MIDI note; 0 is a rest
    double beats;
};

struct Tune {
    double beatSeconds;
    int beatsPerBar;
    std::vector<Note> melody;
    std::vector<std::vector<int>> chords; // one chord (MIDI notes, root first) per bar
};

// Length comes from the chords, not the melody: the tea-party tune is 8 bars × 4 beats × 0.625 s =
// 20 s, and the waltz is 10 × 3 × 2/3 s = 20 s; each melody's beats add up to the same total (32
// and 30).
double lengthOf(Tune const& tune)
{
    return double(tune.chords.size() * std::size_t(tune.beatsPerBar)) * tune.beatSeconds;
}

void playMelody(Samples& loop, Tune const& tune, ToneShape const& shape, double gain, double legato)
{
    double beat = 0;
    // The beat cursor advances on rests too. Each note sounds for its beats times legato, so a
    // 2-beat note at 0.625 s a beat with legato 0.9 lasts 1.125 s.
    for (auto const& note : tune.melody) {
        if (note.pitch > 0)
            mixLooped(loop, tone(noteFrequency(note.pitch), note.beats * tune.beatSeconds * legato, shape), beat * tune.beatSeconds, gain);
        beat += note.beats;
    }
}

void addShaker(Samples& loop, Random& random, double stepSeconds, double gain)
{
    // One hit per step over the loop's length, rounded: 20 s at half-beat steps of 0.3125 s gives
    // 64 hits, alternating full and 0.6 gain.
    std::size_t steps = std::size_t(std::lround(double(loop.size()) / kSampleRate / stepSeconds));
    for (std::size_t i = 0; i < steps; ++i) {
        Samples hit = whiteNoise(random, 0.05);
        filter(hit, Biquad::Kind::HighPass, 6000);
        fade(hit, 0.003, 0.045);
        mixLooped(loop, hit, double(i) * stepSeconds, gain * (i % 2 == 0 ? 1.0 : 0.6));
    }
}

Samples teaPartyTune()
{
    Tune tune{0.625, 4,
        {{72, 1}, {76, 1}, {79, 1}, {76, 1}, {77, 1}, {81, 1}, {79, 2},
         {76, 1}, {79, 1}, {84, 1}, {79, 1}, {81, 1}, {79, 1}, {76, 2},
         {77, 1}, {77, 1}, {76, 1}, {76, 1}, {74, 1}, {76, 1}, {77, 1}, {74, 1},
         {76, 1}, {79, 1}, {74, 1}, {71, 1}, {72, 3}, {0, 1}},
        {{48, 52, 55}, {53, 57, 60}, {48, 52, 55}, {45, 48, 52}, {53, 57, 60}, {50, 53, 57}, {43, 47, 50}, {48, 52, 55}}};
    // Seeding with a fixed string makes the shaker's noise the same on every run.
    Random random("song1");
    Samples loop = silence(lengthOf(tune));

    ToneShape marimba;
    marimba.partials = {{1, 1, 2.5}, {4, 0.3, 12}, {9.8, 0.06, 25}};
    marimba.envelope = {0.003, 0.25, 0.35, 0.18};
    playMelody(loop, tune, marimba, 0.5, 0.9);

    ToneShape bass;
    bass.partials = {{1, 1, 2}, {2, 0.45, 4}, {3, 0.2, 7}};
    bass.envelope = {0.005, 0.2, 0.5, 0.12};
    ToneShape strum;
    strum.partials = {{1, 0.6, 5}, {2, 0.3, 8}, {3, 0.12, 12}};
    strum.envelope = {0.004, 0.15, 0.3, 0.1};
    for (std::size_t bar = 0; bar < tune.chords.size(); ++bar) {
        auto const& chord = tune.chords[bar];
        // Bars start every four beats, matching beatsPerBar. The bass plays the root an octave
        // down on beat one and chord[2] an octave down on beat three, so every chord needs at
        // least three notes.
        double start = double(bar) * 4 * tune.beatSeconds;
        mixLooped(loop, tone(noteFrequency(chord[0] - 12), 0.5, bass), start, 0.45);
        mixLooped(loop, tone(noteFrequency(chord[2] - 12), 0.5, bass), start + 2 * tune.beatSeconds, 0.4);
        // Offbeats 1 and 3 are the second and fourth beats; the chord is played an octave up, its
        // notes 12 ms apart like a strum.
        for (int offbeat : {1, 3}) {
            for (std::size_t n = 0; n < chord.size(); ++n)
                mixLooped(loop, tone(noteFrequency(chord[n] + 12), 0.2, strum), start + offbeat * tune.beatSeconds + 0.012 * double(n), 0.16);
        }
    }
    addShaker(loop, random, tune.beatSeconds / 2, 0.05);
    // Both tunes are low-passed and normalized to 0.85 only after everything is mixed.
    filter(loop, Biquad::Kind::LowPass, 9000);
    normalize(loop, 0.85);
    return loop;
}

Samples steelGuitarWaltz()
{
    Tune tune{2.0 / 3.0, 3,
        {{71, 1}, {74, 1}, {79, 1}, {76, 2}, {72, 1}, {74, 1}, {71, 1}, {74, 1}, {69, 3},
         {71, 1}, {76, 1}, {79, 1}, {79, 2}, {76, 1}, {78, 1}, {76, 1}, {74, 1}, {71, 3},
         {72, 1}, {76, 1}, {79, 1}, {81, 1}, {78, 1}, {74, 1}},
        {{43, 47, 50}, {48, 52, 55}, {43, 47, 50}, {50, 54, 57}, {40, 43, 47},
         {48, 52, 55}, {50, 54, 57}, {43, 47, 50}, {48, 52, 55}, {50, 54, 57}}};
    Random random("steelguitar");
    Samples loop = silence(lengthOf(tune));

    // A lap steel: rich, mellow harmonics, a slide into every note and a slow vibrato.
    ToneShape steel;
    steel.partials = {{1, 1, 0.8}, {2, 0.55, 1.5}, {3, 0.3, 2.5}, {4, 0.18, 3.5}, {5, 0.1, 5}, {6, 0.05, 6}};
    steel.envelope = {0.02, 0.4, 0.55, 0.35};
    steel.vibratoHz = 5.2;
    steel.vibratoCents = 18;
    // The slide starts two semitones below the note, a ratio of about 0.891.
    steel.glideFromRatio = std::pow(2.0, -2.0 / 12.0);
    steel.glideSeconds = 0.12;
    playMelody(loop, tune, steel, 0.32, 0.95);

    ToneShape bass;
    bass.partials = {{1, 1, 1.5}, {2, 0.4, 3}, {3, 0.15, 5}};
    bass.envelope = {0.006, 0.25, 0.5, 0.15};
    ToneShape pluck;
    pluck.partials = {{1, 0.6, 4}, {2, 0.35, 7}, {3, 0.15, 10}, {4, 0.08, 14}};
    pluck.envelope = {0.004, 0.15, 0.35, 0.12};
    for (std::size_t bar = 0; bar < tune.chords.size(); ++bar) {
        auto const& chord = tune.chords[bar];
        // Three beats a bar: the bass root on the first beat, then the chord plucked in its own
        // octave on beats two and three, its notes 15 ms apart.
        double start = double(bar) * 3 * tune.beatSeconds;
        mixLooped(loop, tone(noteFrequency(chord[0] - 12), 0.55, bass), start, 0.5);
        for (int beat : {1, 2}) {
            for (std::size_t n = 0; n < chord.size(); ++n)
                mixLooped(loop, tone(noteFrequency(chord[n]), 0.3, pluck), start + beat * tune.beatSeconds + 0.015 * double(n), 0.17);
        }
    }
    // A shaker hit every beat, 30 over the 20 s loop, at half the tea-party tune's gain.
    addShaker(loop, random, tune.beatSeconds, 0.025);
    filter(loop, Biquad::Kind::LowPass, 7000);
    normalize(loop, 0.85);
    return loop;
}

void music(SoundSet& sounds)
{
    // Both files go into the same backgroundMusic category, in this order.
    sounds.addToCategory("backgroundMusic", "song1.mp3", teaPartyTune);
    sounds.addToCategory("backgroundMusic", "steelguitar.mp3", steelGuitarWaltz);
}

RegisterSoundFamily const family("music", music);

} // namespace
} // namespace assetgen
