#pragma once
// assetgen families: each picture family (art/*.cpp) and sound family (sound/*.cpp) is one small file
// that registers itself with a static Register*Family object. The generator runs every family in
// name order, so the output never depends on link order. A family adds its files and writes its
// catalogue entries from the same code, so the catalogue always names exactly what was made.
//
//   static void cups(ArtSet& art) {
//       art.add("kopp_rod.png", 80, 70, [](Painter& p) { ... });
//       art.catalogue().setListItem("cups.table", 0, "kopp_rod.png");
//   }
//   static RegisterArtFamily const family("cups", cups);

#include "Catalogue.h"

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

class Painter;

// A picture drawn in points; written as "<stem>.png" (1 pixel a point) and "<stem>@2x.png".
struct Picture {
    std::string name; // with ".png"
    double width = 0;
    double height = 0;
    std::function<void(Painter&)> draw;
};

// Mono samples at kSampleRate, -1..1. Written as CAF (16-bit PCM) or MP3 by the name's extension.
struct Sound {
    std::string name; // "pourtea.caf", "song1.mp3"
    std::function<std::vector<float>()> make;
};

class ArtSet {
public:
    explicit ArtSet(Catalogue& catalogue) : m_catalogue(catalogue) {}
    void add(std::string name, double width, double height, std::function<void(Painter&)> draw);
    Catalogue& catalogue() { return m_catalogue; }
    std::vector<Picture>& pictures() { return m_pictures; }

private:
    Catalogue& m_catalogue;
    std::vector<Picture> m_pictures;
};

class SoundSet {
public:
    explicit SoundSet(Catalogue& catalogue) : m_catalogue(catalogue) {}
    void add(std::string name, std::function<std::vector<float>()> make);
    // Adds the sound and lists it in the category ("placeCup", "leftSpot.more", "dish.splash").
    void addToCategory(std::string const& category, std::string name, std::function<std::vector<float>()> make);
    // The playing volume of a file, stored under "sfx.volume.<name>".
    void setVolume(std::string const& name, double volume);
    Catalogue& catalogue() { return m_catalogue; }
    std::vector<Sound>& sounds() { return m_sounds; }

private:
    Catalogue& m_catalogue;
    std::vector<Sound> m_sounds;
};

using ArtFamilyFunction = void (*)(ArtSet&);
using SoundFamilyFunction = void (*)(SoundSet&);

struct RegisterArtFamily {
    RegisterArtFamily(char const* name, ArtFamilyFunction function);
};
struct RegisterSoundFamily {
    RegisterSoundFamily(char const* name, SoundFamilyFunction function);
};

// Every registered family, sorted by name.
std::vector<std::pair<std::string, ArtFamilyFunction>> artFamilies();
std::vector<std::pair<std::string, SoundFamilyFunction>> soundFamilies();

} // namespace assetgen
