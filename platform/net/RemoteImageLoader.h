#pragma once
// net::RemoteImageLoader: pictures fetched from http and https addresses, decoded and kept in a memory
// cache.
//
// Contract:
// - Main thread only. Every load() ends in exactly one completion, posted to the loader's run loop,
//   never inside the call: a picture, or the reason there is none (an address that is not http or
//   https, a transport error, a status that is not 2xx, an answer too large, bytes that are no
//   picture or a picture cut short (one whose data ends before its last row), a picture too large).
// - Limits are checked before the work they guard: the answer body's size while it streams in
//   (HttpClient), the picture's width, height and decoded bytes as soon as its header is read, before
//   its pixels are decoded.
// - Decoding (gdk-pixbuf) runs on a worker thread; only its result comes back to the main thread.
// - Pictures are cached by address, least recently used first out once the cache's size passes its
//   limit. Loads of an address that is already being fetched wait for that fetch.
// - Destroying the loader cancels what is in flight: no completion runs afterwards.
//
// The answers arrive through the GLib main context of the main thread (see HttpClient).

#include "core/Result.h"
#include "core/RunLoop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

class HttpClient;

// A decoded picture as gdk-pixbuf gives it: 8-bit straight (not premultiplied) RGB or RGBA rows.
struct RemotePicture {
    int width = 0;
    int height = 0;
    int rowStride = 0; // bytes from one row to the next
    bool hasAlpha = false; // RGBA when true, else RGB
    std::vector<std::uint8_t> bytes;
};

class RemoteImageLoader {
public:
    using Picture = std::shared_ptr<RemotePicture const>;
    using Completion = std::function<void(core::Result<Picture> picture)>;

    static constexpr int kDefaultMaximumSide = 4096; // pixels
    static constexpr std::size_t kDefaultMaximumDecodedBytes = 32 * 1024 * 1024;
    static constexpr std::size_t kDefaultMaximumBodySize = 8 * 1024 * 1024;
    static constexpr std::size_t kDefaultCacheBytes = 32 * 1024 * 1024;

    // The loader of the current core::Context, made on first use.
    static RemoteImageLoader& shared();

    explicit RemoteImageLoader(core::RunLoop& loop = core::RunLoop::main());
    ~RemoteImageLoader();
    RemoteImageLoader(RemoteImageLoader const&) = delete;
    RemoteImageLoader& operator=(RemoteImageLoader const&) = delete;

    void load(std::string const& address, Completion completion);

    // Limits (defaults above). A picture wider or taller than maximumSide(), or whose decoded pixels
    // take more than maximumDecodedBytes(), is refused unread.
    int maximumSide() const { return m_maximumSide; }
    void setMaximumSide(int pixels) { m_maximumSide = pixels; }
    std::size_t maximumDecodedBytes() const { return m_maximumDecodedBytes; }
    void setMaximumDecodedBytes(std::size_t bytes) { m_maximumDecodedBytes = bytes; }
    std::size_t maximumBodySize() const;
    void setMaximumBodySize(std::size_t bytes);

    // The cache: its limit in decoded bytes, what it holds now, and a way to empty it.
    std::size_t cacheLimit() const { return m_cacheLimit; }
    void setCacheLimit(std::size_t bytes);
    std::size_t cachedBytes() const { return m_cachedBytes; }
    std::size_t cachedCount() const { return m_cache.size(); }
    void clearCache();

private:
    struct Shared;
    struct Decode;

    void fetched(std::string const& address, core::Result<std::string> body);
    void decoded(std::string const& address, core::Result<Picture> picture);
    void finish(std::string const& address, core::Result<Picture> const& picture);
    void remember(std::string const& address, Picture const& picture);
    void evict();

    core::RunLoop& m_loop;
    std::unique_ptr<HttpClient> m_client;
    std::shared_ptr<Shared> m_shared;
    std::map<std::string, std::vector<Completion>> m_waiting; // by address, in load order
    std::list<std::pair<std::string, Picture>> m_cache; // most recently used first
    std::size_t m_cachedBytes = 0;
    std::size_t m_cacheLimit = kDefaultCacheBytes;
    int m_maximumSide = kDefaultMaximumSide;
    std::size_t m_maximumDecodedBytes = kDefaultMaximumDecodedBytes;
};

} // namespace net
