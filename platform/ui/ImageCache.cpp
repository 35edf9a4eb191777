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
    std::map<std::string, std::shared_ptr<Image const>, std::less<>> images; // "name|scale" -> picture
};

NamedCache& namedCache()
{
    static NamedCache cache;
    return cache;
}

std::shared_ptr<Image const> load(std::string_view name, double deviceScale)
{
    auto bundle = core::Bundle::main();
    if (!bundle || name.empty())
        return nullptr;
    std::filesystem::path path(std::string { name });
    if (!path.has_extension())
        path += ".png";
    if (deviceScale >= 2) {
        std::filesystem::path twice = path;
        twice.replace_filename(path.stem().string() + "@2x" + path.extension().string());
        if (auto file = bundle->pathForFile(twice.string())) {
            if (auto image = Image::fromFile(*file, 2))
                return image;
        }
    }
    if (auto file = bundle->pathForFile(path.string()))
        return Image::fromFile(*file);
    return nullptr;
}

} // namespace

std::shared_ptr<Image const> Image::named(std::string_view name)
{
    double deviceScale = core::Device::current().scale();
    std::string key = std::string(name) + '|' + std::to_string(deviceScale);
    auto& cache = namedCache();
    {
        std::lock_guard guard(cache.lock);
        if (auto it = cache.images.find(key); it != cache.images.end())
            return it->second;
    }
    // Decode outside the lock so that two threads loading different pictures do not wait on each
    // other; a name loaded twice at the same moment keeps the first picture stored.
    auto image = load(name, deviceScale);
    if (!image)
        return nullptr;
    std::lock_guard guard(cache.lock);
    auto [it, inserted] = cache.images.emplace(std::move(key), image);
    return it->second;
}

void Image::clearNamedCache()
{
    auto& cache = namedCache();
    std::lock_guard guard(cache.lock);
    cache.images.clear();
}

} // namespace ui
