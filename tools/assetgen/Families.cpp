/*
 * Checks the names and sizes of pictures and sounds before queuing them in their sets, and keeps
 * the families that register themselves through static objects. Each function type has its own
 * function-local static list, filled by the Register constructors during static initialisation.
 * artFamilies and soundFamilies return sorted copies, so registration order never reaches their
 * callers.
 */
#include "Families.h"

#include <algorithm>
#include <stdexcept>

namespace assetgen {

void ArtSet::add(std::string name, double width, double height, std::function<void(Painter&)> draw)
{
    // The name needs at least one character before ".png", so ".png" alone is refused.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".png")
        throw std::invalid_argument("picture \"" + name + "\" must be named *.png");
    // The test is written negated so that NaN sizes are refused too.
    if (!(width > 0 && height > 0))
        throw std::invalid_argument("picture \"" + name + "\" has no size");
    m_pictures.push_back({std::move(name), width, height, std::move(draw)});
}

void ArtSet::addForEveryScreen(std::string name, double width, double height, std::function<void(Painter&)> draw)
{
    add(std::move(name), width, height, std::move(draw));
    // add has just appended this picture, so back() is it; the flag is cleared only once add's
    // checks passed.
    m_pictures.back().phoneVariant = false;
}

void SoundSet::add(std::string name, std::function<std::vector<float>()> make)
{
    auto point = name.rfind('.');
    // The extension starts at the last '.', so "a.mp3.caf" counts as CAF, and a name with no dot
    // is refused.
    auto extension = point == std::string::npos ? std::string() : name.substr(point);
    if (extension != ".caf" && extension != ".mp3")
        throw std::invalid_argument("sound \"" + name + "\" must be named *.caf or *.mp3");
    m_sounds.push_back({std::move(name), std::move(make)});
}

void SoundSet::addToCategory(std::string const& category, std::string name, std::function<std::vector<float>()> make)
{
    // Each call appends, so a category lists its sounds in the order of these calls.
    m_catalogue.appendListItem("sfx." + category, name);
    add(std::move(name), std::move(make));
}

void SoundSet::setVolume(std::string const& name, double volume)
{
    // Goes through the key path, so a name that contains '.' adds further levels of nesting.
    m_catalogue.setNumber("sfx.volume." + name, volume);
}

namespace {
template<typename Function>
std::vector<std::pair<std::string, Function>>& registry()
{
    // Built on first use, so registering from static objects in other files does not depend on the
    // order in which files are initialised.
    static std::vector<std::pair<std::string, Function>> families;
    return families;
}

template<typename Function>
std::vector<std::pair<std::string, Function>> sorted()
{
    // Sorts a copy, so the registry keeps its registration order. std::sort is not stable, so two
    // families with the same name come out in no set order.
    auto families = registry<Function>();
    std::sort(families.begin(), families.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    return families;
}
} // namespace

RegisterArtFamily::RegisterArtFamily(char const* name, ArtFamilyFunction function)
{
    registry<ArtFamilyFunction>().emplace_back(name, function);
}

RegisterSoundFamily::RegisterSoundFamily(char const* name, SoundFamilyFunction function)
{
    registry<SoundFamilyFunction>().emplace_back(name, function);
}

std::vector<std::pair<std::string, ArtFamilyFunction>> artFamilies() { return sorted<ArtFamilyFunction>(); }
std::vector<std::pair<std::string, SoundFamilyFunction>> soundFamilies() { return sorted<SoundFamilyFunction>(); }

} // namespace assetgen
