// Sounds of laying the table and tidying up: pieces set down, the cloth, the pour, spills, tissues,
// wiping, washing up, applause and the radio's switch.

#include "Families.h"
#include "sound/Instruments.h"

#include <cmath>

namespace assetgen {
namespace {

// Files the app plays by name; listed under "sfx.effects" so that the start-up preloads them too.
void namedEffects(SoundSet& sounds)
{
    sounds.addToCategory("effects", "duk_fram.caf", [] {
        // Seeding from the file name makes every build render identical samples for this sound.
        Random random("duk_fram");
        Samples out = swish(random, 0.55, 250, 2200, 0.9);
        // The second swish starts at 0.3 s, overlapping the first one's tail, and the thud lands
        // at 0.55 s.
        mix(out, swish(random, 0.3, 1800, 600, 1.2), 0.3, 0.6);
        mix(out, thud(random, 90, 0.2), 0.55, 0.5);
        normalize(out, 0.8);
        return out;
    });
    sounds.setVolume("duk_fram.caf", 0.8);

    sounds.addToCategory("effects", "pourtea.caf", [] {
        // A steady trickle with gurgles; cross-faded so that it loops for as long as the pot pours.
        Random random("pourtea");
        double const seconds = 2.3;
        // Start from white noise; the moving band-pass below turns it into the trickle.
        Samples out = whiteNoise(random, seconds);
        Biquad band(Biquad::Kind::BandPass, 1500, 1.4);
        Biquad low(Biquad::Kind::LowPass, 5000, 0.7);
        double wobble = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            double t = double(i) / kSampleRate;
            if (i % 64 == 0)
                wobble = 0.97 * wobble + 0.03 * random.bipolar();
            // The centre sweeps 500 Hz at 3.1 Hz plus up to ±2500 Hz of drift; values below 10 Hz
            // are clamped by set.
            band.set(1400 + 500 * std::sin(2 * M_PI * 3.1 * t) + 2500 * wobble, 1.4);
            // The trickle's loudness pulses between 0.6 and 1.0 at 7.3 Hz.
            out[i] = float(low.process(band.process(out[i])) * (0.8 + 0.2 * std::sin(2 * M_PI * 7.3 * t)));
        }
        for (int i = 0; i < 26; ++i)
            mix(out, bubble(random, random.range(600, 1400)), random.range(0, seconds - 0.1), 0.35);
        // The last 0.25 s is folded into the start, so the loop is 0.25 s shorter than the mixed
        // buffer.
        out = loopable(std::move(out), 0.25);
        normalize(out, 0.8);
        return out;
    });
    sounds.setVolume("pourtea.caf", 0.6);

    sounds.addToCategory("effects", "tallrik_tillbaka.caf", [] {
        Random random("tallrik_tillbaka");
        Samples out = swish(random, 0.3, 900, 500, 1.0);
        scale(out, 0.4);
        mix(out, clink(random, 620, 0.45, 0.8), 0.26);
        normalize(out, 0.8);
        return out;
    });

    // Each entry pairs a file with its sweep direction: the left wipe sweeps down from 3200 Hz and
    // the right one sweeps up from 1500 Hz.
    for (auto [name, from, to] : {std::tuple{"wipe_left.caf", 3200.0, 1500.0}, std::tuple{"wipe_right.caf", 1500.0, 3200.0}}) {
        // The loop values are captured by copy, so each lambda keeps its own name and sweep.
        sounds.addToCategory("effects", name, [name, from, to] {
            // A squeaky rub of a tissue on the table.
            Random random(name);
            Samples out = swish(random, 0.32, from, to, 3.0);
            ToneShape squeak;
            squeak.partials = {{1, 1, 0}, {2, 0.3, 0}, {3, 0.15, 0}};
            squeak.envelope = {0.02, 0.05, 0.7, 0.08};
            squeak.vibratoHz = 18;
            squeak.vibratoCents = 60;
            // The squeak is pitched by direction: 1300 Hz for the downward left wipe and 1100 Hz
            // for the right.
            mix(out, tone(from > to ? 1300 : 1100, 0.18, squeak, 0.12), 0.05);
            normalize(out, 0.75);
            return out;
        });
    }

    sounds.addToCategory("effects", "applause.caf", [] {
        Random random("applause");
        double const seconds = 3.2;
        Samples out = silence(seconds);
        for (int i = 0; i < 260; ++i) {
            double at = random.range(0, seconds - 0.1);
            // Density rises linearly to 1 over the first 0.3 s, then decays: at 1.3 s it is
            // e^-0.9, about 0.41, so roughly 41% of claps drawn there are kept.
            double density = at < 0.3 ? at / 0.3 : std::exp(-(at - 0.3) * 0.9);
            if (random.uniform() < density)
                mix(out, clap(random), at, random.range(0.3, 0.7));
        }
        // The long 0.8 s fade-out lets the applause die away rather than stop.
        fade(out, 0.02, 0.8);
        normalize(out, 0.8);
        return out;
    });

    sounds.addToCategory("effects", "bubbles.caf", [] {
        // Foam and bubbles in the washing-up bowl, looping while a piece is held in the water.
        Random random("bubbles");
        double const seconds = 2.6;
        Samples out = whiteNoise(random, seconds);
        filter(out, Biquad::Kind::BandPass, 2500, 0.7);
        scale(out, 0.06);
        for (int i = 0; i < 70; ++i)
            mixLooped(out, bubble(random, random.range(500, 1600)), random.range(0, seconds), random.range(0.2, 0.5));
        Samples wave = whiteNoise(random, seconds + 0.3);
        filter(wave, Biquad::Kind::LowPass, 500, 0.7);
        for (std::size_t i = 0; i < wave.size(); ++i)
            wave[i] = float(wave[i] * (0.6 + 0.4 * std::sin(2 * M_PI * double(i) / kSampleRate / (seconds + 0.3))));
        // The wave is made 0.3 s longer and cross-fades by 0.3 s, so it comes out at exactly the
        // loop's 114660 frames and does not grow `out`.
        mix(out, loopable(std::move(wave), 0.3), 0, 0.4);
        normalize(out, 0.7);
        return out;
    });
    sounds.setVolume("bubbles.caf", 0.6);
}

void placing(SoundSet& sounds)
{
    for (int variant : {1, 2}) {
        // Each variant gets its own file name, which also seeds its Random, so the two versions
        // differ but are reproducible.
        auto cookie = "place_cookie" + std::to_string(variant) + ".caf";
        sounds.addToCategory("placeCookie", cookie, [cookie, variant] {
            Random random(cookie);
            // The thud is 160 Hz for variant 1 and 180 Hz for variant 2.
            Samples out = thud(random, 140 + 20 * variant, 0.15);
            mix(out, crunch(random, 0.12), 0.01, 0.35);
            normalize(out, 0.75);
            return out;
        });
        auto plate = "place_plate" + std::to_string(variant) + ".caf";
        sounds.addToCategory("placePlate", plate, [plate, variant] {
            Random random(plate);
            Samples out = thud(random, 120, 0.12);
            // The clink starts 5 ms after the thud.
            mix(out, clink(random, variant == 1 ? 640 : 720, 0.5, 0.9), 0.005, 0.9);
            normalize(out, 0.75);
            return out;
        });
        auto cup = "place_cup" + std::to_string(variant) + ".caf";
        sounds.addToCategory("placeCup", cup, [cup, variant] {
            Random random(cup);
            Samples out = clink(random, variant == 1 ? 1180 : 1320, 0.45, 1.1);
            mix(out, clink(random, variant == 1 ? 1250 : 1400, 0.3, 0.8), 0.07, 0.4);
            normalize(out, 0.72);
            return out;
        });
        auto tissue = "take_tissue" + std::to_string(variant) + ".caf";
        sounds.addToCategory("takeTissue", tissue, [tissue, variant] {
            Random random(tissue);
            Samples out = swish(random, 0.28, variant == 1 ? 1500 : 1800, 5000, 1.2);
            mix(out, crunch(random, 0.1), 0.05, 0.15);
            normalize(out, 0.7);
            return out;
        });
        auto washed = "splash" + std::to_string(variant) + ".caf";
        sounds.addToCategory("dish.splash", washed, [washed, variant] {
            Random random(washed);
            Samples out = splash(random, 0.8, variant == 1 ? 1.0 : 1.3);
            normalize(out, 0.8);
            return out;
        });
    }

    sounds.addToCategory("spillCup", "spill_cup.caf", [] {
        Random random("spill_cup");
        Samples out = clink(random, 1100, 0.35, 1.2);
        mix(out, clink(random, 980, 0.3, 1.0), 0.09, 0.7);
        // The splash starts at 0.05 s, while the first clink is still ringing.
        mix(out, splash(random, 0.6, 0.8), 0.05, 0.8);
        normalize(out, 0.8);
        return out;
    });

    sounds.addToCategory("radioSwitch", "radio_switch.caf", [] {
        Random random("radio_switch");
        Samples out = click(random, 2600);
        mix(out, click(random, 1900), 0.06, 0.8);
        Samples tuning = whiteNoise(random, 0.25);
        // A short band-passed burst of noise follows the second click.
        filter(tuning, Biquad::Kind::BandPass, 3000, 0.6);
        fade(tuning, 0.02, 0.15);
        mix(out, tuning, 0.08, 0.12);
        normalize(out, 0.7);
        return out;
    });
}

void tableSounds(SoundSet& sounds)
{
    namedEffects(sounds);
    placing(sounds);
}

// A namespace-scope object, constructed during the program's static initialisation with the family
// name and tableSounds.
RegisterSoundFamily const family("table", tableSounds);

} // namespace
} // namespace assetgen
