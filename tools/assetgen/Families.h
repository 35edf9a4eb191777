#pragma once
// assetgen families: each picture family (art/*.cpp) and sound family (sound/*.cpp) is one small file
// that registers itself with a static Register*Family object. The generator runs every family in
// name order, so the output never depends on link order. A family adds its files and writes its
// catalogue entries from the same code, so the catalogue always names exactly what was made.
// Families that write files of their own (the intro movies) take the output and cache folders from
// the set they are handed; nothing else reads the command line.
//
//   static void cups(ArtSet& art) {
//       art.add("kopp_rod.png", 80, 70, [](Painter& p) { ... });
//       art.catalogue().setListItem("cups.table", 0, "kopp_rod.png");
//   }
//   static RegisterArtFamily const family("cups", cups);

#include "Catalogue.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

class Painter;

// The phone's pictures are the same drawings scaled by the phone's width over the tablet's (375 / 768),
// the factor by which the app scales the places of the 768-point canvas.
inline constexpr double kPhoneFactor = 375.0 / 768.0;

// A picture drawn in points; written as "<stem>.png" (1 pixel a point) and "<stem>@2x.png", and,
// unless it is one drawing for every screen, also scaled by kPhoneFactor as "<stem>~phone.png" and
// "<stem>~phone@2x.png" (the app's picture lookup prefers those on a phone).
struct Picture {
    std::string name; // with ".png"
    double width = 0;
    double height = 0;
    std::function<void(Painter&)> draw;
    bool phoneVariant = true;
};

// Mono samples at kSampleRate, -1..1. Written as CAF (16-bit PCM) or MP3 by the name's extension.
struct Sound {
    std::string name; // "pourtea.caf", "song1.mp3"
    std::function<std::vector<float>()> make;
};

// Where the generator writes: the output folder (every file the app reads) and the cache folder
// (empty when the generator runs without one).
struct Folders {
    std::filesystem::path output;
    std::filesystem::path cache;
};

class ArtSet {
public:
    ArtSet(Catalogue& catalogue, Folders folders) : m_catalogue(catalogue), m_folders(std::move(folders)) {}
    void add(std::string name, double width, double height, std::function<void(Painter&)> draw);
    // A picture with no phone variant: one that the app stretches to the screen or scales itself
    // (the full-screen backgrounds, the menu), or that is read without the picture lookup (the kit's).
    void addForEveryScreen(std::string name, double width, double height, std::function<void(Painter&)> draw);
    Catalogue& catalogue() { return m_catalogue; }
    Folders const& folders() const { return m_folders; }
    std::vector<Picture>& pictures() { return m_pictures; }

private:
    Catalogue& m_catalogue;
    Folders m_folders;
    std::vector<Picture> m_pictures;
};

class SoundSet {
public:
    SoundSet(Catalogue& catalogue, Folders folders) : m_catalogue(catalogue), m_folders(std::move(folders)) {}
    void add(std::string name, std::function<std::vector<float>()> make);
    // Adds the sound and lists it in the category ("placeCup", "leftSpot.more", "dish.splash").
    void addToCategory(std::string const& category, std::string name, std::function<std::vector<float>()> make);
    // The playing volume of a file, stored under "sfx.volume.<name>".
    void setVolume(std::string const& name, double volume);
    Catalogue& catalogue() { return m_catalogue; }
    Folders const& folders() const { return m_folders; }
    std::vector<Sound>& sounds() { return m_sounds; }

private:
    Catalogue& m_catalogue;
    Folders m_folders;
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
