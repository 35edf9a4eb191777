// Image::named(): the named-picture cache. Kept apart from Image.cpp so that decoding alone does not
// pull in the bundle and device services.
#include "ui/Image.h"

#include "core/Bundle.h"
#include "core/Device.h"

#include <map>
#include <mutex>

namespace ui {

namespace {

struct NamedCache {
    std::mutex lock;
    // "name|scale" -> picture. Weak: whoever shows a picture keeps it; one nobody holds is read again.
    std::map<std::string, std::weak_ptr<Image const>, std::less<>> images;
    std::size_t live = 0; // entries after the last sweep
};

NamedCache& namedCache()
{
    static NamedCache cache;
    return cache;
}

// The device modifier a picture file may carry for the idiom: "cup~phone.png" is the phone's own
// drawing of "cup.png".
std::string_view idiomModifier(core::Idiom idiom)
{
    return idiom == core::Idiom::Phone ? "~phone" : "~tablet";
}

std::shared_ptr<Image const> load(std::string_view name, double deviceScale, core::Idiom idiom)
{
    auto bundle = core::Bundle::main();
    if (!bundle || name.empty())
        return nullptr;
    std::filesystem::path path(std::string { name });
    if (!path.has_extension())
        path += ".png";
    auto const extension = path.extension().string();
    auto const fileNamed = [&](std::string const& suffix) {
        return (path.parent_path() / (path.stem().string() + suffix + extension)).string();
    };
    // Most specific first: the idiom's own drawing before the shared one, and within each the double
    // file on a double screen before the plain one.
    for (std::string modifier : { std::string(idiomModifier(idiom)), std::string() }) {
        if (deviceScale >= 2) {
            if (auto file = bundle->pathForFile(fileNamed(modifier + "@2x"))) {
                if (auto image = Image::fromFileOnDemand(*file, 2))
                    return image;
            }
        }
        if (auto file = bundle->pathForFile(fileNamed(modifier))) {
            if (auto image = Image::fromFileOnDemand(*file))
                return image;
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<Image const> Image::named(std::string_view name)
{
    auto const& device = core::Device::current();
    double deviceScale = device.scale();
    std::string key = std::string(name) + '|' + std::to_string(deviceScale) + std::string(idiomModifier(device.idiom()));
    auto& cache = namedCache();
    {
        std::lock_guard guard(cache.lock);
        if (auto it = cache.images.find(key); it != cache.images.end()) {
            if (auto image = it->second.lock())
                return image;
        }
    }
    // Read outside the lock so that two threads loading different pictures do not wait on each
    // other; a name loaded twice at the same moment keeps the first picture stored.
    auto image = load(name, deviceScale, device.idiom());
    if (!image)
        return nullptr;
    std::lock_guard guard(cache.lock);
    auto& stored = cache.images[key];
    if (auto first = stored.lock())
        return first;
    stored = image;
    // Names whose pictures are gone are dropped now and then, so the map stays the size of what is shown.
    if (cache.images.size() > 2 * cache.live + 64) {
        std::erase_if(cache.images, [](auto const& entry) { return entry.second.expired(); });
        cache.live = cache.images.size();
    }
    return image;
}

void Image::clearNamedCache()
{
    auto& cache = namedCache();
    std::lock_guard guard(cache.lock);
    cache.images.clear();
}

} // namespace ui
