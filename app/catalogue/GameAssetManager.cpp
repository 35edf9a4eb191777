/*
 * Reads the catalogue property list once into an immutable dictionary value and answers every
 * query from it by key path. Lists are reached through arrayAt, and single entries through textAt,
 * which rejects negative or too-large indexes in one check. Picture queries turn names into images
 * with ui::Image::named, keeping empty names as null entries. Sound queries pick from, flatten or
 * look up the "sfx" subtree. Numbers kept as text (pour circles, volumes) are read by
 * leadingFloat, so the decimal separator is always a point.
 */
#include "catalogue/GameAssetManager.h"

#include "core/Context.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/RandomSource.h"
#include "ui/Image.h"

#include <array>
#include <charconv>

namespace {

// Indexed by the AccessoryType number; type 0 still forms a key path ("UNKNOWN.<mode>"). For
// example, type 3 with mode 2 gives "cups.lifted".
std::array<std::string_view, 6> const typeNames{"UNKNOWN", "tableCloths", "plates", "cups", "cookies", "pots"};
std::array<std::string_view, 5> const modeNames{"menu", "table", "lifted", "pouring", "mini"};

// The six characters the C locale counts as white space, tested directly so that no locale is
// consulted.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a leading number as single precision, the same under every locale: white space first is
// skipped, reading stops at the first character that does not fit, and a text without a number is 0.
float leadingFloat(std::string_view text)
{
    // std::from_chars does not skip leading white space, so it is skipped here first.
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    text.remove_prefix(start);
    // std::from_chars rejects a leading '+', so one is dropped: "+1.5" reads as 1.5. "+-2" keeps
    // its '+', fails to parse and gives 0.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    float value = 0;
    // Parsing stops at the first character that cannot continue the number, so "3.5px" gives 3.5.
    // A text without a number ("abc") gives invalid_argument, and the value 0.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a float: let it become infinity or zero, as a C reading would.
        double wide = 0;
        // For a text too large even for a double ("1e400"), from_chars leaves `wide` untouched, so
        // the answer is 0.
        std::from_chars(text.data(), text.data() + text.size(), wide, std::chars_format::general);
        return static_cast<float>(wide);
    }
    return error == std::errc() ? value : 0.0f;
}

// Whether `index` (a signed design index taken as unsigned) lies inside a list of `count` items.
bool inRange(std::int64_t index, std::size_t count)
{
    // A negative index becomes a huge unsigned value (-1 becomes 2^64-1), so this one comparison
    // rejects both negative indexes and indexes at or past `count`.
    return static_cast<std::uint64_t>(index) < count;
}

} // namespace

GameAssetManager& GameAssetManager::sharedAssetManager()
{
    // The context makes it exactly once even when two threads ask at the same moment.
    return core::Context::current().service<GameAssetManager>([] { return std::shared_ptr<GameAssetManager>(new GameAssetManager); });
}

GameAssetManager::GameAssetManager()
    : m_assets([] {
        auto bundle = core::Bundle::main();
        // Without a main bundle the catalogue is empty and no log line is written.
        if (!bundle)
            return core::Value::makeDictionary();
        // A catalogue that is not there is reported like one that cannot be read: by its path.
        return load(bundle->pathForResource("GameAssets", "plist").value_or(bundle->resourcePath() / "GameAssets.plist"));
    }())
{
}

GameAssetManager::GameAssetManager(std::filesystem::path const& file)
    : m_assets(load(file))
{
}

// Every failure path returns an empty dictionary, so m_assets is a dictionary whichever
// constructor ran.
core::Value GameAssetManager::load(std::filesystem::path const& file)
{
    auto root = core::PropertyList::readFile(file);
    if (!root) {
        core::Log::system("Asset catalogue " + file.string() + " is not used: " + root.error());
        return core::Value::makeDictionary();
    }
    if (!root->isDictionary()) {
        core::Log::system("Asset catalogue " + file.string() + " is not used: not a dictionary");
        return core::Value::makeDictionary();
    }
    return std::move(*root);
}

std::string_view GameAssetManager::typeName(std::int32_t type)
{
    // An unknown type gives an empty name, so callers build key paths such as ".table".
    return type >= 0 && std::size_t(type) < typeNames.size() ? typeNames[std::size_t(type)] : std::string_view();
}

std::string_view GameAssetManager::modeName(std::int32_t mode)
{
    return mode >= 0 && std::size_t(mode) < modeNames.size() ? modeNames[std::size_t(mode)] : std::string_view();
}

core::Value::Array const* GameAssetManager::arrayAt(std::string_view keyPath) const
{
    auto const* value = m_assets.valueForKeyPath(keyPath);
    // A value that is not a list answers null, just like a missing key.
    return value ? value->array() : nullptr;
}

std::optional<std::string> GameAssetManager::textAt(std::string_view keyPath, std::int64_t index) const
{
    auto const* array = arrayAt(keyPath);
    if (!array || !inRange(index, array->size()))
        return std::nullopt;
    // An item that is not text answers nothing; it is not converted.
    auto const* text = (*array)[std::size_t(index)].text();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::vector<std::string> GameAssetManager::pictureNames(std::string_view keyPath) const
{
    std::vector<std::string> names;
    if (auto const* array = arrayAt(keyPath)) {
        for (auto const& item : *array)
            names.push_back(item.textValue());
    }
    return names;
}

std::optional<std::string> GameAssetManager::pictureName(std::string_view keyPath, std::int64_t index) const
{
    return textAt(keyPath, index);
}

std::vector<GameAssetManager::ImagePtr> GameAssetManager::accessoryAssetsOfType(std::int32_t type, std::int32_t mode) const
{
    std::vector<ImagePtr> images;
    for (auto const& name : pictureNames(std::string(typeName(type)) + "." + std::string(modeName(mode))))
        images.push_back(name.empty() ? nullptr : ui::Image::named(name));
    return images;
}

GameAssetManager::ImagePtr GameAssetManager::imageForTypeAndMode(std::string_view keyPath, std::int32_t stage) const
{
    auto name = pictureName(keyPath, stage);
    // An empty name at the index is treated like a missing one.
    return name && !name->empty() ? ui::Image::named(*name) : nullptr;
}

GameAssetManager::ImagePtr GameAssetManager::animationImageFromAccessory(std::int32_t type, std::int32_t stage) const
{
    return imageForTypeAndMode(std::string(typeName(type)) + ".animation", stage);
}

QMCircle GameAssetManager::pourCircleForCup(std::int64_t cupAssetIndex) const
{
    auto text = textAt("cups.pourCircle", cupAssetIndex);
    if (!text)
        return {};
    std::vector<std::string_view> parts;
    std::string_view rest = *text;
    // Every comma splits: "10,20,5" gives three parts, while "10,20" or "10,20,5,1" gives the zero
    // circle. "1,2," gives three parts, the last empty, so the radius is 0.
    while (true) {
        auto comma = rest.find(',');
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (parts.size() != 3)
        return {};
    // Each part skips its own leading white space, so "12.5, 40, 8" gives {12.5, 40, 8}; the float
    // values are widened to double.
    return {leadingFloat(parts[0]), leadingFloat(parts[1]), leadingFloat(parts[2])};
}

std::optional<std::string> GameAssetManager::randomSoundEffectForCategory(std::string_view category) const
{
    auto const* files = arrayAt("sfx." + std::string(category));
    if (!files || files->empty())
        return std::nullopt;
    // The draw is reduced modulo the list's length: with 3 files, a draw of 7 picks index 1.
    auto const& pick = (*files)[core::RandomSource::shared().next() % files->size()];
    auto const* text = pick.text();
    // A non-text item answers nothing, even though the draw has already been used.
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string> GameAssetManager::backgroundMusic(std::int64_t index) const
{
    return textAt("sfx.backgroundMusic", index);
}

std::vector<std::string> GameAssetManager::soundEffectsForKey(std::string_view key, core::Value const& dictionary)
{
    std::vector<std::string> files;
    // Only a direct child of `dictionary` is looked up here; dotted paths are not followed.
    auto const* value = dictionary.find(key);
    if (!value)
        return files;
    if (auto const* inner = value->dictionary()) {
        for (auto const& [innerKey, innerValue] : *inner) {
            // The recursion looks `innerKey` up inside `*value`, going down one level per call.
            // The results follow the dictionary's iteration order.
            auto more = soundEffectsForKey(innerKey, *value);
            files.insert(files.end(), more.begin(), more.end());
        }
    } else if (auto const* array = value->array()) {
        // Only text items of a list count; numbers and nested lists or dictionaries inside it are
        // skipped.
        for (auto const& item : *array) {
            if (auto const* text = item.text())
                files.push_back(*text);
        }
    } else if (auto const* text = value->text()) {
        files.push_back(*text);
    }
    return files;
}

std::vector<std::string> GameAssetManager::allSoundEffects() const
{
    return soundEffectsForKey("sfx", m_assets);
}

double GameAssetManager::volumeForSoundEffect(std::string_view fileName) const
{
    // The file name joins the key path, so its point splits it too: "pourtea.caf" is found at
    // volume -> pourtea -> caf.
    auto const* value = m_assets.valueForKeyPath("sfx.volume." + std::string(fileName));
    if (!value)
        return 1.0;
    if (value->isNumber() || value->isBool())
        return static_cast<float>(value->realValue());
    if (auto const* text = value->text())
        return leadingFloat(*text);
    return 1.0;
}

std::optional<std::string> GameAssetManager::statisticsTagForType(std::int32_t type, std::int64_t assetIndex) const
{
    return textAt(std::string(typeName(type)) + ".statistics", assetIndex);
}
