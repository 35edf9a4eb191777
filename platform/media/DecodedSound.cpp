#include "media/DecodedSound.h"

#include "core/LoadableModule.h"
#include "media/SoundOutput.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace media {

namespace {

// libsndfile's virtual I/O over a read-only byte range.
struct MemoryFile {
    std::span<std::uint8_t const> bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user)
{
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    auto& file = *static_cast<MemoryFile*>(user);
    sf_count_t const size = sf_count_t(file.bytes.size());
    sf_count_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file.position; break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    sf_count_t const target = base + offset;
    if (target < 0)
        return -1;
    // Seeking past the end is allowed (reads there answer nothing), as with a real file.
    file.position = target;
    return file.position;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* user)
{
    auto& file = *static_cast<MemoryFile*>(user);
    sf_count_t const size = sf_count_t(file.bytes.size());
    if (count <= 0 || file.position >= size)
        return 0;
    sf_count_t const n = std::min(count, size - file.position);
    std::memcpy(destination, file.bytes.data() + file.position, std::size_t(n));
    file.position += n;
    return n;
}

sf_count_t memoryWrite(void const*, sf_count_t, void*)
{
    return 0;
}

sf_count_t memoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

core::Duration framesToDuration(std::int64_t frames, int rate)
{
    if (rate <= 0)
        return {};
    std::int64_t const whole = frames / rate;
    std::int64_t const rest = frames % rate;
    return core::Duration(whole * 1'000'000'000 + rest * 1'000'000'000 / rate);
}

DecodedSound::Result failure(std::string text)
{
    return core::Error { std::move(text) };
}

// Converts interleaved 16-bit samples to the mixer's rate and channel count, with the converter of the
// sound output module (loaded once, here or by the output, whichever needs it first); nothing else of
// the process links the library it comes from. False, with the reason, when it could not.
bool convert(std::vector<std::int16_t>& samples, int channels, int rate, std::string& error)
{
    if (samples.empty() || (channels == DecodedSound::channelCount && rate == DecodedSound::sampleRate))
        return true;
    static auto const converter = core::loadModuleEntryAs<ConvertSound>(core::modulePath(ZORBEL_SOUND_OUTPUT_MODULE), kConvertSoundSymbol);
    if (!converter) {
        error = "the sound output module did not load: " + converter.error();
        return false;
    }
    return (*converter)(samples, channels, rate, DecodedSound::channelCount, DecodedSound::sampleRate, error);
}

struct CacheEntry {
    std::weak_ptr<std::vector<std::uint8_t> const> data;
    DecodedSound::Result result = core::Error {};
};

std::mutex& cacheLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Keyed by the data's address; the weak pointer tells a live entry from a dead object's reused address.
// Never destroyed: the start-up job may still be decoding while the process exits.
std::map<void const*, CacheEntry>& cache()
{
    static auto* entries = new std::map<void const*, CacheEntry>;
    return *entries;
}

} // namespace

DecodedSound::DecodedSound(std::vector<std::int16_t> samples, std::int64_t sourceFrames, int sourceRate)
    : m_samples(std::move(samples))
    , m_duration(framesToDuration(sourceFrames, sourceRate))
{
}

DecodedSound::Result DecodedSound::decodeUncached(std::span<std::uint8_t const> bytes)
{
    if (bytes.empty())
        return failure("no sound data");
    MemoryFile file { bytes, 0 };
    SF_VIRTUAL_IO io { memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell };
    SF_INFO info {};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound)
        return failure("not a sound format that can be read");
    struct Closer {
        SNDFILE* file;
        ~Closer() { sf_close(file); }
    } closer { sound };

    // The converter takes up to eight channels; rates outside this range are a damaged header.
    if (info.channels < 1 || info.channels > 8)
        return failure("unsupported channel count " + std::to_string(info.channels));
    if (info.samplerate < 1000 || info.samplerate > 768000)
        return failure("unsupported sample rate " + std::to_string(info.samplerate));

    sf_command(sound, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    std::vector<std::int16_t> samples;
    if (info.frames > 0 && info.frames < (sf_count_t(1) << 28))
        samples.reserve(std::size_t(info.frames) * std::size_t(info.channels));
    std::int64_t frames = 0;
    std::vector<std::int16_t> block(std::size_t(4096) * std::size_t(info.channels));
    for (;;) {
        sf_count_t const got = sf_readf_short(sound, block.data(), 4096);
        if (got <= 0)
            break;
        samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
        frames += got;
    }
    if (frames == 0 && info.frames > 0)
        return failure("the sound data could not be decoded");
    if (std::string reason; !convert(samples, info.channels, info.samplerate, reason))
        return failure("the sound could not be converted: " + reason);
    return std::make_shared<DecodedSound const>(std::move(samples), frames, info.samplerate);
}

DecodedSound::Result DecodedSound::decode(std::shared_ptr<std::vector<std::uint8_t> const> const& data)
{
    if (!data)
        return failure("no sound data");
    {
        std::lock_guard lock(cacheLock());
        // Samples of data that is gone are not kept.
        std::erase_if(cache(), [](auto const& entry) { return entry.second.data.expired(); });
        auto found = cache().find(data.get());
        if (found != cache().end() && !found->second.data.expired())
            return found->second.result;
    }
    // Decoding runs outside the lock; when two threads race on one data object the first answer kept wins.
    Result result = decodeUncached(*data);
    std::lock_guard lock(cacheLock());
    auto& entry = cache()[data.get()];
    if (entry.data.expired())
        entry = CacheEntry { data, std::move(result) };
    return entry.result;
}

} // namespace media
