#pragma once
// Sound files made in memory with libsndfile's virtual writing, for the media tests and benchmarks:
// a sine tone of a given length in any format libsndfile can write.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace media::testing {

struct MemoryWriter {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;

    static sf_count_t length(void* user) { return sf_count_t(self(user).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto& w = self(user);
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? w.position : sf_count_t(w.bytes.size());
        if (base + offset < 0)
            return -1;
        w.position = base + offset;
        return w.position;
    }
    static sf_count_t read(void* destination, sf_count_t count, void* user)
    {
        auto& w = self(user);
        sf_count_t const size = sf_count_t(w.bytes.size());
        if (w.position >= size || count <= 0)
            return 0;
        sf_count_t const n = std::min(count, size - w.position);
        std::memcpy(destination, w.bytes.data() + w.position, std::size_t(n));
        w.position += n;
        return n;
    }
    static sf_count_t write(void const* source, sf_count_t count, void* user)
    {
        auto& w = self(user);
        if (std::size_t(w.position + count) > w.bytes.size())
            w.bytes.resize(std::size_t(w.position + count));
        std::memcpy(w.bytes.data() + w.position, source, std::size_t(count));
        w.position += count;
        return count;
    }
    static sf_count_t tell(void* user) { return self(user).position; }
    static MemoryWriter& self(void* user) { return *static_cast<MemoryWriter*>(user); }
};

// Whether libsndfile on this machine can write `format` (MP3 needs its encoder).
inline bool canWrite(int format, int rate = 44100, int channels = 1)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    return sf_format_check(&info) == SF_TRUE;
}

// A 440 Hz tone of `frames` frames; nothing when libsndfile cannot write the format.
inline std::shared_ptr<std::vector<std::uint8_t> const> makeTone(int format, std::int64_t frames, int rate = 44100,
    int channels = 1)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    MemoryWriter writer;
    SF_VIRTUAL_IO io { MemoryWriter::length, MemoryWriter::seek, MemoryWriter::read, MemoryWriter::write,
        MemoryWriter::tell };
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &writer);
    if (!file)
        return nullptr;
    std::vector<float> block(std::size_t(1024) * std::size_t(channels));
    for (std::int64_t done = 0; done < frames;) {
        std::int64_t const n = std::min<std::int64_t>(1024, frames - done);
        for (std::int64_t i = 0; i < n; ++i) {
            float const value = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(done + i) / rate));
            for (int c = 0; c < channels; ++c)
                block[std::size_t(i * channels + c)] = value;
        }
        sf_writef_float(file, block.data(), n);
        done += n;
    }
    sf_close(file);
    return std::make_shared<std::vector<std::uint8_t> const>(std::move(writer.bytes));
}

// A tone lasting `seconds` at 44.1 kHz (the mixer's own rate, so timing is exact).
inline std::shared_ptr<std::vector<std::uint8_t> const> makeWavSeconds(double seconds)
{
    return makeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::int64_t(std::llround(seconds * 44100)));
}

constexpr int cafFormat = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
constexpr int mp3Format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

} // namespace media::testing
