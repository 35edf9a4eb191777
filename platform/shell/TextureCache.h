#pragma once
// shell::TextureCache: the GDK texture of each ui::Image, made once per picture (a copy of its
// premultiplied pixels in a GdkMemoryTexture) and found again by the picture's identity. The cache
// holds pictures weakly: an entry whose picture is gone is dropped by prune(), and an address that a
// new picture reuses is never taken for the old one. Main thread only.

#include <cstddef>
#include <memory>
#include <unordered_map>

typedef struct _GdkTexture GdkTexture;

namespace ui {
class Image;
}

namespace shell {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(TextureCache const&) = delete;
    TextureCache& operator=(TextureCache const&) = delete;

    // The texture of `image`, owned by the cache (valid until prune() or clear() drops it).
    GdkTexture* texture(std::shared_ptr<ui::Image const> const& image);
    // Drops the textures of pictures that are gone.
    void prune();
    void clear();
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::weak_ptr<ui::Image const> image;
        GdkTexture* texture = nullptr;
    };
    std::unordered_map<ui::Image const*, Entry> m_entries;
};

// A new texture holding a copy of the picture's pixels (the caller owns the reference).
GdkTexture* makeTexture(ui::Image const& image);

} // namespace shell
