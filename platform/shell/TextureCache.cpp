#include "shell/TextureCache.h"

#include "ui/Image.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace shell {

namespace {

// A texture over a cairo image surface's memory; the texture keeps the surface alive.
GdkTexture* textureOverSurface(cairo_surface_t* surface)
{
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface));
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (width <= 0 || height <= 0 || !data) {
        static std::uint32_t const transparent = 0;
        GBytes* bytes = g_bytes_new_static(&transparent, sizeof transparent);
        GdkTexture* texture = gdk_memory_texture_new(1, 1, GDK_MEMORY_DEFAULT, bytes, 4);
        g_bytes_unref(bytes);
        return texture;
    }
    GBytes* bytes = g_bytes_new_with_free_func(data, stride * std::size_t(height),
        [](gpointer owner) { cairo_surface_destroy(static_cast<cairo_surface_t*>(owner)); }, cairo_surface_reference(surface));
    // GDK_MEMORY_DEFAULT is premultiplied ARGB32 in native byte order: cairo's format, the picture's,
    // which both GSK renderers take without converting.
    GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, stride);
    g_bytes_unref(bytes);
    return texture;
}

// A picture's pixels cut to their clear margins, and where the cut lies in them.
struct Cropped {
    cairo_surface_t* surface = nullptr;
    int x = 0, y = 0;
};

// `surface` (taken over) cut to the pixels within its clear margins, with one clear pixel more on each
// side where there is one: the whole surface where that would keep three quarters of it or more.
Cropped cropClearMargins(cairo_surface_t* surface)
{
    int const width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    cairo_surface_flush(surface);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0 || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return { surface };
    auto const row = [&](int y) { return reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride)); };
    auto const clearRow = [&](int y) { return std::all_of(row(y), row(y) + width, [](std::uint32_t pixel) { return pixel >> 24 == 0; }); };
    // Premultiplied: a pixel of alpha 0 is all 0 and draws nothing.
    int top = 0, bottom = height;
    while (top < bottom && clearRow(top))
        ++top;
    while (bottom > top && clearRow(bottom - 1))
        --bottom;
    int left = width, right = 0;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t const* pixels = row(y);
        for (int x = 0; x < left; ++x) {
            if (pixels[x] >> 24) {
                left = x;
                break;
            }
        }
        for (int x = width; x-- > std::max(left, right);) {
            if (pixels[x] >> 24) {
                right = x + 1;
                break;
            }
        }
    }
    if (top == bottom) // all clear: one clear pixel
        left = 0, right = 1, top = 0, bottom = 1;
    left = std::max(0, left - 1), top = std::max(0, top - 1);
    right = std::min(width, right + 1), bottom = std::min(height, bottom + 1);
    if (std::size_t(right - left) * std::size_t(bottom - top) * 4 > std::size_t(width) * std::size_t(height) * 3)
        return { surface };
    cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
    if (cairo_surface_status(cut) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cut);
        return { surface };
    }
    cairo_surface_flush(cut);
    int const cutStride = cairo_image_surface_get_stride(cut);
    for (int y = top; y < bottom; ++y)
        std::memcpy(cairo_image_surface_get_data(cut) + std::size_t(y - top) * std::size_t(cutStride), row(y) + left, std::size_t(right - left) * 4);
    cairo_surface_mark_dirty(cut);
    cairo_surface_destroy(surface);
    return { cut, left, top };
}

} // namespace

// One picture made ready on a worker: the worker fills it in, the main thread takes it.
struct TextureCache::Prepared {
    std::shared_ptr<ui::Image const> image;
    int width = 0; // the pixels to make
    int height = 0;
    double pixelsPerPoint = 0; // what the entry is made for (0: the picture's own size)
    bool crops = false; // cut to its clear margins
    std::mutex lock; // guards the rest
    std::condition_variable finishing;
    bool started = false; // the worker is at it
    bool taken = false; // the main thread made it itself: the worker leaves it
    bool finished = false;
    cairo_surface_t* surface = nullptr; // owned until taken; null when the picture did not decode
    int x = 0, y = 0; // where a cut surface lies in the picture

    ~Prepared()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
};

// A thread that makes a batch of pictures ready, in order. The batch lives here, on the main thread,
// so that the pictures are never let go on the worker.
struct TextureCache::Worker {
    std::vector<std::shared_ptr<Prepared>> batch;
    std::atomic<bool> over = false;
    std::jthread thread; // last: stopped and joined first

    void run(std::stop_token const& stop)
    {
        for (auto const& job : batch) {
            {
                std::lock_guard guard(job->lock);
                if (job->taken || stop.stop_requested())
                    continue;
                job->started = true;
            }
            Cropped made { job->image->surfaceAtPixelSize(job->width, job->height) };
            if (made.surface && job->crops)
                made = cropClearMargins(made.surface);
            {
                std::lock_guard guard(job->lock);
                job->surface = made.surface;
                job->x = made.x;
                job->y = made.y;
                job->finished = true;
            }
            job->finishing.notify_all();
        }
        over = true;
    }
};

TextureCache::TextureCache()
{
    // GSK registers its node types lazily; a cache used before any frame (no display) asks first.
    g_type_ensure(GSK_TYPE_CAIRO_NODE);
}

TextureCache::~TextureCache()
{
    clear();
}

void TextureCache::setPixelsPerPoint(double pixelsPerPoint, bool exact)
{
    m_pixelsPerPoint = !(pixelsPerPoint > 0) ? 0 : exact ? pixelsPerPoint : std::ceil(pixelsPerPoint * 16) / 16;
    m_exact = exact && m_pixelsPerPoint > 0;
}

GdkTexture* TextureCache::texture(std::shared_ptr<ui::Image const> const& image)
{
    return image ? entry(image, true).texture : nullptr;
}

GskRenderNode* TextureCache::cairoNode(std::shared_ptr<ui::Image const> const& image, float width, float height, float tileWidth, float tileHeight,
    float alpha)
{
    bool const repeats = tileWidth > 0 && tileHeight > 0;
    return cairoNode(image, { width, height, repeats ? tileWidth : 0, repeats ? tileHeight : 0, 0, 0, alpha });
}

GskRenderNode* TextureCache::pixelExactCairoNode(std::shared_ptr<ui::Image const> const& image, float width, float height, float alpha)
{
    auto const [pixelWidth, pixelHeight] = textureSize(image);
    return cairoNode(image, { width, height, 0, 0, pixelWidth / width, pixelHeight / height, alpha });
}

GskRenderNode* TextureCache::pixelExactCairoNode(std::shared_ptr<ui::Image const> const& image, float width, float height, float tileWidth,
    float tileHeight, float scaleX, float scaleY)
{
    if (!(tileWidth > 0) || !(tileHeight > 0) || !(scaleX > 0) || !(scaleY > 0))
        return nullptr;
    return cairoNode(image, { width, height, tileWidth, tileHeight, scaleX, scaleY, 1 });
}

void TextureCache::keep(std::shared_ptr<ui::Image const> const& image)
{
    auto it = image ? m_entries.find(image.get()) : m_entries.end();
    if (it != m_entries.end() && it->second.image.lock() == image)
        it->second.drawnSincePrune = true;
}

std::pair<int, int> TextureCache::textureSize(std::shared_ptr<ui::Image const> const& image)
{
    if (!image)
        return { 0, 0 };
    Entry const& found = entry(image);
    return { found.width, found.height };
}

GskRenderNode* TextureCache::cairoNode(std::shared_ptr<ui::Image const> const& image, Shape const& shape)
{
    auto const [width, height, tileWidth, tileHeight, scaleX, scaleY, alpha] = shape;
    bool const pixelExact = scaleX > 0;
    if (!image || !(width > 0) || !(height > 0))
        return nullptr;
    bool const repeats = tileWidth > 0;
    Entry& found = entry(image, repeats);
    auto& nodes = found.cairoNodes;
    bool resizing = false;
    if (repeats && pixelExact) {
        resizing = found.fillAskedFrame + 1 == m_frame && found.fillAsked != shape;
        found.fillAsked = shape;
        found.fillAskedFrame = m_frame;
    }
    auto known = std::find_if(nodes.begin(), nodes.end(), [&](CairoNode const& made) { return made.shape == shape; });
    if (known != nodes.end()) {
        known->frame = m_frame;
        std::rotate(known, known + 1, nodes.end());
        return nodes.back().node;
    }
    // A repeated picture drawn pixel for pixel holds a fill of its whole area, nearly a screen for a
    // cloth. While its size changes from frame to frame (a cloth growing into place) it is drawn
    // resampled, as a turned one is, and filled once it keeps a size; a fill not drawn in this frame
    // goes.
    if (repeats && pixelExact) {
        if (resizing)
            return cairoNode(image, { width, height, tileWidth, tileHeight, 0, 0, alpha });
        std::erase_if(nodes, [&](CairoNode const& made) {
            bool const unused = made.fills() && made.frame != m_frame;
            if (unused)
                letGo(made);
            return unused;
        });
    }
    // A picture whose size animates makes a node per frame: only the last few are kept.
    if (nodes.size() >= 4) {
        letGo(nodes.front());
        nodes.erase(nodes.begin());
    }
    int const pixelWidth = found.surface ? found.width : 0;
    int const pixelHeight = found.surface ? found.height : 0;
    // The whole rectangle, also for a picture cut to its clear margins: drawn shrunk, the filter
    // reaches past the cut, so a node bounded to it would clip the drawing's edge.
    graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
    GskRenderNode* node = gsk_cairo_node_new(&bounds);
    nodes.push_back({ shape, node, m_frame });
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return node;
    // A fill only reads the picture now; a node's drawing records it.
    bool const fills = repeats && pixelExact;
    cairo_pattern_t* pattern = fills ? cairo_pattern_create_for_surface(found.surface) : recordablePattern(found.surface);
    cairo_matrix_t toPixels;
    cairo_matrix_init_scale(&toPixels, pixelWidth / (repeats ? tileWidth : width), pixelHeight / (repeats ? tileHeight : height));
    toPixels.x0 = -found.x;
    toPixels.y0 = -found.y;
    cairo_pattern_set_matrix(pattern, &toPixels);
    // A single picture's edge pixels stretch to its edge, as GSK draws a texture, never fading into
    // transparency.
    cairo_pattern_set_extend(pattern, repeats ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    if (fills) {
        // The repeated picture is drawn once into device pixels, which are then drawn as they are.
        // Where a tile spans a whole number of device pixels, so does the fill's period: one tile of
        // device pixels repeated draws the same pixels as a fill of the whole area (a cloth at 1.5625
        // pixels a point: 200 x 200 pixels instead of a screen).
        double const periodX = double(tileWidth) * scaleX, periodY = double(tileHeight) * scaleY;
        bool const whole = periodX >= 1 && periodY >= 1 && std::abs(periodX - std::round(periodX)) < 1e-3
            && std::abs(periodY - std::round(periodY)) < 1e-3;
        int const deviceWidth = whole ? int(std::round(periodX)) : std::max(1, int(std::ceil(width * scaleX)));
        int const deviceHeight = whole ? int(std::round(periodY)) : std::max(1, int(std::ceil(height * scaleY)));
        cairo_surface_t* filled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, deviceWidth, deviceHeight);
        cairo_t* fill = cairo_create(filled);
        cairo_scale(fill, scaleX, scaleY);
        cairo_set_source(fill, pattern);
        cairo_paint(fill);
        cairo_destroy(fill);
        cairo_pattern_destroy(pattern);
        nodes.back().bytes = bytes(filled);
        pattern = recordablePattern(filled);
        cairo_surface_destroy(filled); // the pattern, then the node's drawing, keep it
        cairo_matrix_init_scale(&toPixels, scaleX, scaleY);
        cairo_pattern_set_matrix(pattern, &toPixels);
        if (whole)
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    }
    // Pixel for pixel: the nearest pixel is the one meant (the placement's float rounding aside),
    // and lets cairo copy rather than filter.
    if (pixelExact)
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_t* cr = gsk_cairo_node_get_draw_context(node);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_destroy(cr);
    return node;
}

TextureCache::Entry& TextureCache::entry(std::shared_ptr<ui::Image const> const& image, bool whole)
{
    auto it = m_entries.find(image.get());
    if (it != m_entries.end()) {
        // Same address, same picture? A picture that died and whose address was reused is not.
        auto known = it->second.image.lock();
        if (known == image && serves(it->second.pixelsPerPoint) && !(whole && it->second.cropped())) {
            it->second.drawnSincePrune = true;
            return it->second;
        }
        drop(it->second);
        m_entries.erase(it);
    }
    bool const crops = m_crops && !whole;
    auto prepared = takePrepared(image, crops);
    Entry& made = m_entries.emplace(image.get(), prepared ? std::move(*prepared) : make(image, crops)).first->second;
    // Decoding a file, and scaling, go through buffers larger than the picture made, which the heap
    // then keeps free: counted as let go, so that they are given back as well.
    if (image->isOnDemand() || made.pixelsPerPoint > 0)
        m_released += bytes(made.width, made.height);
    return made;
}

bool TextureCache::serves(double made) const
{
    bool tooCoarse = made > 0 && (m_pixelsPerPoint == 0 || made < m_pixelsPerPoint);
    // Drawn one to one, a texture made for a larger window would be resampled at every frame.
    bool tooFine = m_exact && made > m_pixelsPerPoint;
    return m_keepsMade || (!tooCoarse && !tooFine);
}

std::optional<std::pair<int, int>> TextureCache::scaledSize(ui::Image const& image) const
{
    ui::Size points = image.size();
    if (!(m_pixelsPerPoint > 0) || image.scale() <= m_pixelsPerPoint || !(points.width > 0) || !(points.height > 0))
        return std::nullopt;
    return std::pair { std::max(1, int(std::ceil(points.width * m_pixelsPerPoint))), std::max(1, int(std::ceil(points.height * m_pixelsPerPoint))) };
}

TextureCache::Entry TextureCache::make(std::shared_ptr<ui::Image const> const& image, bool crops) const
{
    Entry entry;
    entry.image = image;
    if (auto const size = scaledSize(*image)) {
        auto const [width, height] = *size;
        if (cairo_surface_t* scaled = image->surfaceAtPixelSize(width, height)) {
            entry.pixelsPerPoint = m_pixelsPerPoint;
            Cropped const made = crops ? cropClearMargins(scaled) : Cropped { scaled };
            hold(entry, made.surface, width, height, made.x, made.y);
            return entry;
        }
    }
    // A picture that keeps its own pixels is drawn from them as they are.
    cairo_surface_t* own = cairo_surface_reference(image->cairoSurface());
    Cropped const made = crops && image->isOnDemand() ? cropClearMargins(own) : Cropped { own };
    hold(entry, made.surface, image->pixelWidth(), image->pixelHeight(), made.x, made.y);
    // The entry holds the pixels now; an on-demand picture need not keep them as well.
    image->discardPixels();
    return entry;
}

void TextureCache::hold(Entry& entry, cairo_surface_t* surface, int width, int height, int x, int y)
{
    entry.surface = surface;
    entry.width = width;
    entry.height = height;
    entry.x = x;
    entry.y = y;
    entry.texture = entry.cropped() ? nullptr : textureOverSurface(surface);
}

bool TextureCache::Entry::cropped() const
{
    return surface && (cairo_image_surface_get_width(surface) != width || cairo_image_surface_get_height(surface) != height);
}

std::optional<TextureCache::Entry> TextureCache::takePrepared(std::shared_ptr<ui::Image const> const& image, bool crops)
{
    auto it = m_prepared.find(image.get());
    if (it == m_prepared.end())
        return std::nullopt;
    auto const job = std::move(it->second);
    m_prepared.erase(it);
    auto const size = scaledSize(*image);
    auto const [width, height] = size.value_or(std::pair { image->pixelWidth(), image->pixelHeight() });
    if (job->image != image || job->pixelsPerPoint != (size ? m_pixelsPerPoint : 0) || job->width != width || job->height != height)
        return std::nullopt; // made for another resolution
    if (job->crops && !crops)
        return std::nullopt; // the whole picture is wanted
    Cropped made;
    {
        std::unique_lock guard(job->lock);
        if (!job->started) {
            // Not begun yet (the worker is at a picture before it): made here at once instead.
            job->taken = true;
            return std::nullopt;
        }
        job->finishing.wait(guard, [&] { return job->finished; });
        made = { std::exchange(job->surface, nullptr), job->x, job->y };
    }
    if (!made.surface)
        return std::nullopt; // it did not decode: made here, which says why
    Entry entry;
    entry.image = image;
    entry.pixelsPerPoint = job->pixelsPerPoint;
    hold(entry, made.surface, width, height, made.x, made.y);
    return entry;
}

void TextureCache::prepare(std::vector<std::shared_ptr<ui::Image const>> const& images)
{
    std::erase_if(m_workers, [](auto const& worker) { return worker->over.load(); });
    // Called at every frame; most frames have nothing to prepare and nothing prepared to drop.
    if (images.empty() && m_prepared.empty())
        return;
    decltype(m_prepared) wanted;
    auto worker = std::make_unique<Worker>();
    for (auto const& image : images) {
        if (!image || wanted.contains(image.get()))
            continue;
        if (auto made = m_entries.find(image.get());
            made != m_entries.end() && made->second.image.lock() == image && serves(made->second.pixelsPerPoint)) {
            made->second.drawnSincePrune = true;
            continue;
        }
        auto const size = scaledSize(*image);
        // A picture at its own size whose pixels are there already costs nothing to make.
        if (!size && (!image->isOnDemand() || image->hasPixels()))
            continue;
        auto const [width, height] = size.value_or(std::pair { image->pixelWidth(), image->pixelHeight() });
        double const pixelsPerPoint = size ? m_pixelsPerPoint : 0;
        if (auto known = m_prepared.find(image.get()); known != m_prepared.end()) {
            auto const& job = *known->second;
            if (job.pixelsPerPoint == pixelsPerPoint && job.width == width && job.height == height && job.crops == m_crops) {
                wanted.emplace(image.get(), known->second);
                continue;
            }
        }
        auto job = std::make_shared<Prepared>();
        job->image = image;
        job->width = width;
        job->height = height;
        job->pixelsPerPoint = pixelsPerPoint;
        job->crops = m_crops;
        wanted.emplace(image.get(), job);
        worker->batch.push_back(std::move(job));
    }
    // What is no longer wanted goes (a worker still at it finishes it and then lets it go).
    m_prepared = std::move(wanted);
    if (worker->batch.empty())
        return;
    Worker& started = *worker;
    worker->thread = std::jthread([&started](std::stop_token stop) { started.run(stop); });
    m_workers.push_back(std::move(worker));
}

bool TextureCache::isPreparing() const
{
    return std::any_of(m_workers.begin(), m_workers.end(), [](auto const& worker) { return !worker->over.load(); });
}

void TextureCache::drop(Entry& entry)
{
    m_released += bytes(entry.surface);
    release(entry);
    if (auto image = entry.image.lock())
        image->discardPixels();
}

void TextureCache::release(Entry& entry)
{
    for (auto& made : entry.cairoNodes)
        gsk_render_node_unref(made.node);
    entry.cairoNodes.clear();
    if (entry.texture)
        g_object_unref(entry.texture);
    entry.texture = nullptr;
    if (entry.surface)
        cairo_surface_destroy(entry.surface);
    entry.surface = nullptr;
}

void TextureCache::letGo(CairoNode const& made)
{
    m_released += made.bytes;
    gsk_render_node_unref(made.node);
}

std::size_t TextureCache::bytes(int width, int height)
{
    return std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)) * 4;
}

std::size_t TextureCache::bytes(cairo_surface_t* surface)
{
    return surface ? std::size_t(cairo_image_surface_get_stride(surface)) * std::size_t(cairo_image_surface_get_height(surface)) : 0;
}

std::size_t TextureCache::prune(core::TimePoint now)
{
    ++m_frame;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = it->second;
        if (entry.drawnSincePrune) {
            entry.drawnSincePrune = false;
            entry.lastDrawn = now;
        }
        bool unused = now != core::TimePoint::max() && entry.lastDrawn != core::TimePoint::max() && now - entry.lastDrawn > keepUnused();
        if (entry.image.expired() || unused) {
            drop(entry);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return std::exchange(m_released, 0);
}

std::size_t TextureCache::pixelBytes() const
{
    std::size_t total = 0;
    for (auto const& [key, entry] : m_entries) {
        total += bytes(entry.surface);
        for (auto const& made : entry.cairoNodes)
            total += made.bytes;
    }
    return total;
}

void TextureCache::clear()
{
    for (auto& [key, entry] : m_entries)
        release(entry);
    m_entries.clear();
    m_prepared.clear();
}

GdkTexture* makeTexture(ui::Image const& image)
{
    return textureOverSurface(image.cairoSurface());
}

cairo_pattern_t* recordablePattern(cairo_surface_t* surface)
{
    // Every copy of the pattern (cairo copies it into each recording) holds its own reference.
    cairo_pattern_t* pattern = cairo_pattern_create_raster_source(cairo_surface_reference(surface), CAIRO_CONTENT_COLOR_ALPHA,
        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    cairo_raster_source_pattern_set_acquire(
        pattern,
        [](cairo_pattern_t*, void* held, cairo_surface_t*, cairo_rectangle_int_t const*) {
            return cairo_surface_reference(static_cast<cairo_surface_t*>(held));
        },
        [](cairo_pattern_t*, void*, cairo_surface_t* acquired) { cairo_surface_destroy(acquired); });
    cairo_raster_source_pattern_set_copy(pattern, [](cairo_pattern_t*, void* held, cairo_pattern_t const*) {
        cairo_surface_reference(static_cast<cairo_surface_t*>(held));
        return CAIRO_STATUS_SUCCESS;
    });
    cairo_raster_source_pattern_set_finish(pattern, [](cairo_pattern_t*, void* held) { cairo_surface_destroy(static_cast<cairo_surface_t*>(held)); });
    return pattern;
}

} // namespace shell
