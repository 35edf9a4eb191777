#pragma once
// GameAssetManager: the play app's asset catalogue, one shared instance over the property list
// "GameAssets.plist" of the main bundle (XML or binary). It answers the pictures of the table items
// by type and mode, single pictures by key path and design index, the cookie-eating frames, the pour
// circle and analytics tag of each design, and the sound files by category with their volumes.
//
// Keys are key paths: every point steps into a nested dictionary, so the volume of "pourtea.caf" is
// the number at sfx -> volume -> pourtea -> caf. Types and modes are the AccessoryType and
// AccessoryMode numbers (0..5 and 0..4); their catalogue names are "UNKNOWN", "tableCloths",
// "plates", "cups", "cookies", "pots" and "menu", "table", "lifted", "pouring", "mini".
//
// The catalogue is read once, when the instance is made, and never changes; after that every query is
// a read, so the instance is safe to use from the main thread and the background loading jobs at the
// same time. A missing, unreadable or malformed catalogue (or one that is not a dictionary) is one
// system log line naming the file and the reason, and behaves as an empty one. A missing key, a value
// of another kind or an index outside its list answers an empty list, nothing, the zero circle or the
// volume 1.0, silently.

#include "catalogue/QMCircle.h"
#include "core/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Image;
}

class GameAssetManager {
public:
    using ImagePtr = std::shared_ptr<ui::Image const>;

    // The one shared instance of the current core::Context, made on first use (exactly once, from
    // whichever thread comes first).
    static GameAssetManager& sharedAssetManager();

    // Loads "GameAssets.plist" of the main bundle.
    GameAssetManager();
    // Loads the given catalogue file (for tests and tools).
    explicit GameAssetManager(std::filesystem::path const& file);

    // The pictures of the list "<type>.<mode>", in order; empty when there is no such list. A name
    // whose picture cannot be loaded keeps its place as a null entry, so that indexes stay designs.
    std::vector<ImagePtr> accessoryAssetsOfType(std::int32_t type, std::int32_t mode) const;
    // The picture at `stage` of the list at `keyPath` ("cups.fronts"); null outside the list.
    ImagePtr imageForTypeAndMode(std::string_view keyPath, std::int32_t stage) const;
    // The frame at `stage` of "<type>.animation"; null outside the list.
    ImagePtr animationImageFromAccessory(std::int32_t type, std::int32_t stage) const;
    // The pour target of the cup design `cupAssetIndex`: the text "x,y,radius" at that index of
    // "cups.pourCircle", its numbers read in single precision whatever the locale; the zero circle
    // for an index outside the list or a text without exactly three parts.
    QMCircle pourCircleForCup(std::int64_t cupAssetIndex) const;
    // One file of the list "sfx.<category>", picked with one draw of the shared random source;
    // nothing (and no draw) when the list is missing or empty.
    std::optional<std::string> randomSoundEffectForCategory(std::string_view category) const;
    // The file at `index` of "sfx.backgroundMusic"; nothing outside the list.
    std::optional<std::string> backgroundMusic(std::int64_t index) const;
    // Every text at or below "sfx": the files to preload. Numbers (the volumes) are passed over.
    std::vector<std::string> allSoundEffects() const;
    // The number at "sfx.volume.<fileName>" in single precision, or 1.0 when there is none.
    double volumeForSoundEffect(std::string_view fileName) const;
    // The text at `assetIndex` of "<type>.statistics"; nothing outside the list.
    std::optional<std::string> statisticsTagForType(std::int32_t type, std::int64_t assetIndex) const;

    // The picture names behind the picture queries.
    std::vector<std::string> pictureNames(std::string_view keyPath) const;
    std::optional<std::string> pictureName(std::string_view keyPath, std::int64_t index) const;

    static std::string_view typeName(std::int32_t type);
    static std::string_view modeName(std::int32_t mode);

    core::Value const& assets() const { return m_assets; }

private:
    static core::Value load(std::filesystem::path const& file);
    static std::vector<std::string> soundEffectsForKey(std::string_view key, core::Value const& dictionary);
    core::Value::Array const* arrayAt(std::string_view keyPath) const;
    std::optional<std::string> textAt(std::string_view keyPath, std::int64_t index) const;

    core::Value const m_assets;
};
