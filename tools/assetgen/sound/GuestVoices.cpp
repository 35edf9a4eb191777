// The three guests' voices, one per place at the table: asking for more, eating, drinking, spilling
// and saying thank you. Each place has its own voice so that a child hears who is talking.

#include "Families.h"
#include "sound/Instruments.h"
#include "sound/Speech.h"

#include <array>

namespace assetgen {
namespace {

struct Guest {
    char const* place; // catalogue prefix
    char const* stem;  // file name prefix
    Voice voice;
};

struct Line {
    char const* category;
    std::array<char const*, 2> texts;
};

std::array<Guest, 3> const guests{{
    {"leftSpot", "left", {"en-us+f3", 72, 150}},
    {"rightSpot", "right", {"en+m3", 38, 135}},
    {"topSpot", "top", {"en-us+f5", 92, 160}},
}};

std::array<Line, 5> const lines{{
    {"more", {"More please!", "Can I have some more?"}},
    {"eat", {"Yum!", "Mmm, yummy!"}},
    {"happy", {"Thank you!", "That was yummy!"}},
    {"drink", {"Ahh!", "Mmm, tasty!"}},
    {"spill", {"Oops!", "Uh oh!"}},
}};

void guestVoices(SoundSet& sounds)
{
    for (auto const& guest : guests) {
        for (auto const& line : lines) {
            for (std::size_t variant = 0; variant < line.texts.size(); ++variant) {
                std::string category = line.category;
                std::string name = std::string(guest.stem) + "_" + category + std::to_string(variant + 1) + ".caf";
                Voice voice = guest.voice;
                std::string text = line.texts[variant];
                sounds.addToCategory(std::string(guest.place) + "." + category, name, [=] {
                    Random random(name);
                    Samples spoken = speak(voice, text);
                    Samples out;
                    // Eating and drinking sound like it before the guest says something.
                    if (category == "eat") {
                        out = crunch(random, 0.22);
                        normalize(out, 0.6);
                        mix(out, spoken, 0.25);
                    } else if (category == "drink") {
                        out = sip(random, 0.4);
                        normalize(out, 0.5);
                        mix(out, spoken, 0.42);
                    } else {
                        out = std::move(spoken);
                    }
                    normalize(out, 0.85);
                    return out;
                });
            }
        }
    }
}

RegisterSoundFamily const family("guests", guestVoices);

} // namespace
} // namespace assetgen
