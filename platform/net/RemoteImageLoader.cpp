#include "net/RemoteImageLoader.h"

#include "net/HttpClient.h"

#include "core/Context.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace net {

namespace {

// Bytes are fed to the decoder in pieces, so that a picture refused on its header is read no further.
constexpr std::size_t kDecodeChunk = 64 * 1024;

// Whether `address` is an absolute http or https address with a host; `why` says why not.
bool isPictureAddress(std::string const& address, std::string& why)
{
    GError* error = nullptr;
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, &error);
    if (!uri) {
        why = std::string("not an address: ") + (error ? error->message : address);
        if (error)
            g_error_free(error);
        return false;
    }
    std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(g_ascii_tolower(c)); });
    char const* host = g_uri_get_host(uri);
    bool const hasHost = host && *host;
    g_uri_unref(uri);
    if (scheme != "http" && scheme != "https") {
        why = "only http and https pictures are loaded";
        return false;
    }
    if (!hasHost) {
        why = "the address names no host";
        return false;
    }
    return true;
}

struct SizeCheck {
    int maximumSide = 0;
    std::size_t maximumDecodedBytes = 0;
    bool refused = false;
    int width = 0;
    int height = 0;
    // The rows the decoder has filled in. A picture cut short still closes without an error (the
    // decoder keeps what it has, the rest of its pixels blank), so these are what tell it apart.
    std::vector<bool> rowsDecoded;
};

// Whether PNG `bytes` hold every chunk up to the picture's end chunk. An interlaced PNG cut in a later
// pass has had every row drawn (coarsely) when it closes, so the rows alone cannot tell it is cut.
// Bytes that are not a PNG answer true: the rows tell for them.
bool reachesThePngEnd(std::string_view bytes)
{
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.substr(0, kSignature.size()) != kSignature)
        return true;
    std::size_t offset = kSignature.size();
    while (bytes.size() - offset >= 12) {
        auto const byte = [&](std::size_t at) { return std::uint32_t(static_cast<unsigned char>(bytes[offset + at])); };
        std::uint64_t const length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        if (bytes.substr(offset + 4, 4) == "IEND")
            return true;
        if (length > bytes.size() - offset - 12)
            return false;
        offset += 12 + std::size_t(length);
    }
    return false;
}

void sizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* check = static_cast<SizeCheck*>(data);
    check->width = width;
    check->height = height;
    bool const fits = width > 0 && height > 0 && width <= check->maximumSide && height <= check->maximumSide
        && std::size_t(width) * std::size_t(height) * 4 <= check->maximumDecodedBytes;
    if (fits) {
        check->rowsDecoded.assign(std::size_t(height), false);
        return;
    }
    check->refused = true;
    // A requested size of zero makes the decoder stop before it makes room for the pixels.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

void areaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data)
{
    auto& rows = static_cast<SizeCheck*>(data)->rowsDecoded;
    for (int row = std::max(y, 0); row < y + height && std::size_t(row) < rows.size(); ++row)
        rows[std::size_t(row)] = true;
}

core::Result<RemoteImageLoader::Picture> decodePicture(std::string_view bytes, int maximumSide, std::size_t maximumDecodedBytes)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    SizeCheck check { maximumSide, maximumDecodedBytes, false, 0, 0, {} };
    g_signal_connect(loader, "size-prepared", G_CALLBACK(sizePrepared), &check);
    g_signal_connect(loader, "area-updated", G_CALLBACK(areaUpdated), &check);

    GError* error = nullptr;
    std::string failure;
    for (std::size_t offset = 0; offset < bytes.size() && !check.refused; offset += kDecodeChunk) {
        std::size_t const length = std::min(kDecodeChunk, bytes.size() - offset);
        if (!gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes.data() + offset), length, &error)) {
            failure = error ? error->message : "the picture cannot be decoded";
            break;
        }
    }
    if (error)
        g_clear_error(&error);
    bool const closed = gdk_pixbuf_loader_close(loader, &error);
    if (failure.empty() && !closed)
        failure = error ? error->message : "the picture cannot be decoded";
    if (error)
        g_clear_error(&error);

    core::Result<RemoteImageLoader::Picture> result = core::Error { "the picture cannot be decoded" };
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (check.refused) {
        result = core::Error { "the picture is " + std::to_string(check.width) + " x " + std::to_string(check.height)
            + " pixels, more than is accepted (" + std::to_string(maximumSide) + " a side, "
            + std::to_string(maximumDecodedBytes) + " bytes decoded)" };
    } else if (!failure.empty()) {
        result = core::Error { "not a picture: " + failure };
    } else if (std::find(check.rowsDecoded.begin(), check.rowsDecoded.end(), false) != check.rowsDecoded.end()) {
        auto const decoded = std::count(check.rowsDecoded.begin(), check.rowsDecoded.end(), true);
        result = core::Error { "not a picture: the data ends early (" + std::to_string(decoded) + " of " + std::to_string(check.height) + " rows decoded)" };
    } else if (!reachesThePngEnd(bytes)) {
        result = core::Error { "not a picture: the data ends early (before the picture's end)" };
    } else if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB
        || gdk_pixbuf_get_n_channels(pixbuf) != (gdk_pixbuf_get_has_alpha(pixbuf) ? 4 : 3)) {
        result = core::Error { "not an 8-bit RGB picture" };
    } else {
        auto picture = std::make_shared<RemotePicture>();
        picture->width = gdk_pixbuf_get_width(pixbuf);
        picture->height = gdk_pixbuf_get_height(pixbuf);
        picture->rowStride = gdk_pixbuf_get_rowstride(pixbuf);
        picture->hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
        guint8 const* pixels = gdk_pixbuf_read_pixels(pixbuf);
        picture->bytes.assign(pixels, pixels + gdk_pixbuf_get_byte_length(pixbuf));
        result = RemoteImageLoader::Picture(std::move(picture));
    }
    g_object_unref(loader);
    return result;
}

std::size_t pictureBytes(RemotePicture const& picture)
{
    return picture.bytes.size();
}

} // namespace

// What the asynchronous steps reach the loader through; gone with the loader.
struct RemoteImageLoader::Shared {
    RemoteImageLoader* owner = nullptr;
};

// One decoding job: its input, its limits and, once run, its result.
struct RemoteImageLoader::Decode {
    std::weak_ptr<Shared> shared;
    std::string address;
    std::string body;
    int maximumSide = 0;
    std::size_t maximumDecodedBytes = 0;
    core::Result<Picture> result = core::Error { "not decoded" };
};

RemoteImageLoader& RemoteImageLoader::shared()
{
    return core::Context::current().service<RemoteImageLoader>([] {
        core::RunLoop::main(); // made first: the loader posts to it until it goes
        return std::make_shared<RemoteImageLoader>();
    });
}

RemoteImageLoader::RemoteImageLoader(core::RunLoop& loop)
    : m_loop(loop)
    // Every request names an absolute address, so the base address is never used.
    , m_client(std::make_unique<HttpClient>("http://localhost/", loop))
    , m_shared(std::make_shared<Shared>(Shared { this }))
{
    m_client->setMaximumBodySize(kDefaultMaximumBodySize);
}

RemoteImageLoader::~RemoteImageLoader()
{
    // Decodes still running find no shared state when they end; the client cancels its requests.
    m_shared.reset();
    m_client.reset();
}

std::size_t RemoteImageLoader::maximumBodySize() const
{
    return m_client->maximumBodySize();
}

void RemoteImageLoader::setMaximumBodySize(std::size_t bytes)
{
    m_client->setMaximumBodySize(bytes);
}

void RemoteImageLoader::load(std::string const& address, Completion completion)
{
    std::string why;
    if (!isPictureAddress(address, why)) {
        m_loop.post([completion = std::move(completion), why] { completion(core::Error { why }); });
        return;
    }
    for (auto entry = m_cache.begin(); entry != m_cache.end(); ++entry) {
        if (entry->first != address)
            continue;
        m_cache.splice(m_cache.begin(), m_cache, entry);
        m_loop.post([completion = std::move(completion), picture = entry->second] { completion(picture); });
        return;
    }
    auto& waiting = m_waiting[address];
    waiting.push_back(std::move(completion));
    if (waiting.size() > 1)
        return;

    HttpRequest request;
    request.path = address;
    request.expected = ExpectedBody::Any;
    std::weak_ptr<Shared> shared = m_shared;
    m_client->send(
        std::move(request),
        [shared, address](HttpResponse const& response) {
            if (auto alive = shared.lock())
                alive->owner->fetched(address, response.text);
        },
        [shared, address](HttpResponse const&, HttpError const& error) {
            if (auto alive = shared.lock())
                alive->owner->fetched(address, core::Error { error.text });
        });
}

void RemoteImageLoader::fetched(std::string const& address, core::Result<std::string> body)
{
    if (!body) {
        finish(address, core::Error { body.error() });
        return;
    }
    auto* decode = new Decode { m_shared, address, std::move(*body), m_maximumSide, m_maximumDecodedBytes };
    GTask* task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
        auto* done = static_cast<Decode*>(g_task_get_task_data(G_TASK(result)));
        if (auto alive = done->shared.lock())
            alive->owner->decoded(done->address, std::move(done->result));
    }, nullptr);
    g_task_set_task_data(task, decode, [](gpointer data) { delete static_cast<Decode*>(data); });
    g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
        auto* job = static_cast<Decode*>(data);
        job->result = decodePicture(job->body, job->maximumSide, job->maximumDecodedBytes);
        g_task_return_boolean(task, TRUE);
    });
    g_object_unref(task);
}

void RemoteImageLoader::decoded(std::string const& address, core::Result<Picture> picture)
{
    if (picture)
        remember(address, *picture);
    finish(address, picture);
}

void RemoteImageLoader::finish(std::string const& address, core::Result<Picture> const& picture)
{
    auto found = m_waiting.find(address);
    if (found == m_waiting.end())
        return;
    auto completions = std::move(found->second);
    m_waiting.erase(found);
    for (auto& completion : completions)
        m_loop.post([completion = std::move(completion), picture] { completion(picture); });
}

void RemoteImageLoader::remember(std::string const& address, Picture const& picture)
{
    m_cache.emplace_front(address, picture);
    m_cachedBytes += pictureBytes(*picture);
    evict();
}

void RemoteImageLoader::setCacheLimit(std::size_t bytes)
{
    m_cacheLimit = bytes;
    evict();
}

void RemoteImageLoader::evict()
{
    // The newest picture stays even when it alone passes the limit: it is about to be shown.
    while (m_cachedBytes > m_cacheLimit && m_cache.size() > 1) {
        m_cachedBytes -= pictureBytes(*m_cache.back().second);
        m_cache.pop_back();
    }
}

void RemoteImageLoader::clearCache()
{
    m_cache.clear();
    m_cachedBytes = 0;
}

} // namespace net
