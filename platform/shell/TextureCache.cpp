#include "shell/TextureCache.h"

#include "ui/Image.h"

#include <gdk/gdk.h>

namespace shell {

TextureCache::~TextureCache()
{
    clear();
}

GdkTexture* TextureCache::texture(std::shared_ptr<ui::Image const> const& image)
{
    if (!image)
        return nullptr;
    auto it = m_entries.find(image.get());
    if (it != m_entries.end()) {
        // Same address, same picture? A picture that died and whose address was reused is not.
        auto known = it->second.image.lock();
        if (known == image)
            return it->second.texture;
        g_object_unref(it->second.texture);
        m_entries.erase(it);
    }
    GdkTexture* texture = makeTexture(*image);
    m_entries.emplace(image.get(), Entry { image, texture });
    return texture;
}

void TextureCache::prune()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.image.expired()) {
            g_object_unref(it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::clear()
{
    for (auto& [key, entry] : m_entries)
        g_object_unref(entry.texture);
    m_entries.clear();
}

GdkTexture* makeTexture(ui::Image const& image)
{
    int width = std::max(1, image.pixelWidth());
    int height = std::max(1, image.pixelHeight());
    GBytes* bytes = nullptr;
    std::size_t stride = 0;
    if (image.pixelWidth() > 0 && image.pixelHeight() > 0 && image.pixels()) {
        stride = std::size_t(image.stride());
        bytes = g_bytes_new(image.pixels(), stride * std::size_t(height));
    } else {
        static std::uint32_t const transparent = 0;
        stride = 4;
        bytes = g_bytes_new(&transparent, sizeof transparent);
    }
    // GDK_MEMORY_DEFAULT is premultiplied ARGB32 in native byte order: cairo's format, the picture's.
    GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, stride);
    g_bytes_unref(bytes);
    return texture;
}

} // namespace shell
