#pragma once
// assetgen instruments: the building blocks of the app's sounds (a ceramic clink, a crunch, a splash,
// a sip, a clap, a swish, a bubble, a click), each a short mono sound shaped by a few numbers and
// made reproducibly from the given random generator.

#include "sound/Synth.h"

namespace assetgen {

// A ceramic or glass strike: inharmonic partials decaying fast, with a tiny click.
Samples clink(Random& random, double frequency, double seconds = 0.5, double brightness = 1);
// A soft thud of something set down on a cloth.
Samples thud(Random& random, double frequency = 110, double seconds = 0.18);
// A biscuit crunch: a cluster of short bright crackles.
Samples crunch(Random& random, double seconds = 0.25);
// Water splashing: band-passed noise with a fast swell and bubbly tail.
Samples splash(Random& random, double seconds = 0.7, double size = 1);
// A sip or slurp: a rising, breathy band of noise.
Samples sip(Random& random, double seconds = 0.45);
// One hand clap.
Samples clap(Random& random);
// A swish of cloth or paper; `upward` sweeps from low to high.
Samples swish(Random& random, double seconds, double fromHz, double toHz, double q = 1.5);
// A water bubble: a short sine chirp rising in pitch.
Samples bubble(Random& random, double frequency);
// A mechanical click of a switch.
Samples click(Random& random, double frequency = 2500);

} // namespace assetgen
