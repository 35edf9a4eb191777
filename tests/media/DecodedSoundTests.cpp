/*
 * Checks that DecodedSound::decode turns in-memory sound files that libsndfile writes in several
 * container and coding formats into interleaved samples at the decoder's fixed rate and channel
 * count, with the file's duration. Non-sound, cut and damaged bytes must come back as a result
 * that holds a non-empty error string, not a crash. decode caches by the identity of the shared
 * data object: the same object gives the same decoded pointer, and equal bytes in another object
 * give another one. Decoded sounds whose data is gone are released on a later decode.
 * AudioPlayer::make puts the sound's name into its error.
 */
#include "media/DecodedSound.h"

#include "media/AudioPlayer.h"
#include "media/SoundFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace media;
using media::testing::canWrite;
using media::testing::makeTone;

namespace {

// One format to round-trip. format holds libsndfile format flags; rate and channels describe the
// source file, not the decoded output.
struct FormatCase {
    char const* label;
    int format;
    int rate;
    int channels;
    double toleranceSeconds; // lossy coders pad or trim a little
};

class DecodedSoundFormats : public ::testing::TestWithParam<FormatCase> { };

TEST_P(DecodedSoundFormats, DecodeToMixerFormatWithTheFilesDuration)
{
    auto const& c = GetParam();
    // Fails rather than skips when this libsndfile build cannot write the format, so a missing
    // encoder shows up as a failure.
    ASSERT_TRUE(canWrite(c.format, c.rate, c.channels)) << "libsndfile cannot write " << c.label << " here";
    // Half a second at the source rate, e.g. 44100 / 2 = 22050 frames.
    std::int64_t const frames = c.rate / 2; // half a second
    auto data = makeTone(c.format, frames, c.rate, c.channels);
    ASSERT_TRUE(data);

    auto result = DecodedSound::decode(data);
    ASSERT_TRUE(result) << result.error();
    EXPECT_NEAR(core::toSeconds((*result)->duration()), 0.5, c.toleranceSeconds);
    // The frame count at DecodedSound::sampleRate gets 2 ms more slack than the reported duration.
    EXPECT_NEAR(double((*result)->frameCount()) / DecodedSound::sampleRate, 0.5, c.toleranceSeconds + 0.002);
    // Samples are interleaved frames, so the count must be a whole multiple of the channel count.
    EXPECT_EQ((*result)->samples().size() % DecodedSound::channelCount, 0u);
    // The tone is there, in both output channels.
    int peakLeft = 0;
    int peakRight = 0;
    auto const& samples = (*result)->samples();
    // Walks pairs with even indexes as left and odd as right. The i + 1 bound keeps an odd tail
    // from being read past the end.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        peakLeft = std::max(peakLeft, std::abs(int(samples[i])));
        peakRight = std::max(peakRight, std::abs(int(samples[i + 1])));
    }
    // A peak magnitude above 8000 on both sides shows that mono sources are spread to both output
    // channels.
    EXPECT_GT(peakLeft, 8000);
    EXPECT_GT(peakRight, 8000);
}

// gtest parameter names allow only letters, digits and underscores, so the generator turns
// "caf-float-stereo" into "caf_float_stereo".
INSTANTIATE_TEST_SUITE_P(Formats, DecodedSoundFormats,
    ::testing::Values(FormatCase { "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.001 },
        FormatCase { "caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 22050, 1, 0.001 },
        FormatCase { "caf-float-stereo", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 48000, 2, 0.001 },
        FormatCase { "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2, 0.001 },
        FormatCase { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 32000, 1, 0.001 },
        FormatCase { "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0.01 },
        FormatCase { "mp3", media::testing::mp3Format, 44100, 1, 0.06 }),
    [](auto const& info) {
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(DecodedSound, RefusesDataThatIsNotSoundWithAnError)
{
    // 4410 frames of WAV serve as the source for the cut and altered inputs below.
    auto wav = makeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4410);
    ASSERT_TRUE(wav);
    std::vector<std::vector<std::uint8_t>> bad {
        {},
        std::vector<std::uint8_t>(1000, 0x5a),
        { 'R', 'I', 'F', 'F' },
        std::vector<std::uint8_t>(wav->begin(), wav->begin() + 20), // header cut short
    };
    // A WAV header that claims 200 channels.
    auto manyChannels = *wav;
    // In a canonical WAV header, byte 22 is the low byte of the little-endian channel count in the
    // fmt chunk.
    manyChannels[22] = 200;
    bad.push_back(manyChannels);
    for (auto& bytes : bad) {
        // Each input is wrapped in a new shared object, since decode takes the data as a shared
        // pointer to const bytes.
        auto result = DecodedSound::decode(std::make_shared<std::vector<std::uint8_t> const>(bytes));
        EXPECT_FALSE(result) << bytes.size() << " bytes";
        // A refusal must carry a reason, not just an empty error.
        EXPECT_FALSE(result.error().empty()) << bytes.size() << " bytes";
    }
    EXPECT_FALSE(DecodedSound::decode(nullptr));
}

// Passes if every call returns, either decoded or with a non-empty error; the point is that no
// input crashes the decoder.
TEST(DecodedSound, SurvivesCutAndCorruptedFilesOfEveryFormat)
{
    // Ogg Vorbis is left out: libvorbis (1.3.7) leaks its stream set-up on a cut file, which the leak
    // checker reports; the app's sounds are CAF and MP3.
    for (int format : { SF_FORMAT_WAV | SF_FORMAT_PCM_16, media::testing::cafFormat, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
             media::testing::mp3Format }) {
        auto whole = makeTone(format, 11025, 22050);
        // A format this libsndfile build cannot write is skipped silently here.
        if (!whole)
            continue;
        std::size_t const size = whole->size();
        // Cut points at or beyond the file's size are skipped, e.g. 400 for a file that short.
        for (std::size_t cut : { std::size_t(12), std::size_t(44), std::size_t(100), std::size_t(400), size / 2, size - 1 }) {
            if (cut >= size)
                continue;
            // decodeUncached takes a non-owning span, so the cut prefixes need no shared object
            // and bypass the cache.
            auto result = DecodedSound::decodeUncached(std::span(whole->data(), cut));
            EXPECT_TRUE(result || !result.error().empty()) << std::hex << format << " cut at " << cut;
        }
        // Every 7th byte of the first kilobyte flipped.
        auto damaged = *whole;
        // Flips bytes 0, 7, 14, … up to 1022, which is 147 bytes when the file is at least 1 KB
        // long.
        for (std::size_t i = 0; i < std::min<std::size_t>(1024, damaged.size()); i += 7)
            damaged[i] ^= 0xff;
        auto result = DecodedSound::decodeUncached(damaged);
        EXPECT_TRUE(result || !result.error().empty()) << std::hex << format << " damaged";
    }
}

// The cache is keyed by data object identity: the same object yields the same decoded pointer.
TEST(DecodedSound, DecodesOneDataObjectOnce)
{
    auto data = makeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4410);
    auto first = DecodedSound::decode(data);
    auto second = DecodedSound::decode(data);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, *second);

    // Equal bytes in another object are another file as far as the cache knows.
    auto copy = std::make_shared<std::vector<std::uint8_t> const>(*data);
    EXPECT_NE(*DecodedSound::decode(copy), *first);

    // The decoded samples are not kept for data that is gone (they go at the next decode).
    std::weak_ptr<DecodedSound const> weak = *first;
    data.reset();
    // Assigning an error drops the shared_ptr the result held.
    first = core::Error {};
    second = core::Error {};
    (void)DecodedSound::decode(copy);
    EXPECT_TRUE(weak.expired());
}

TEST(AudioPlayerMake, AnswersAnErrorNamingTheSoundForBadData)
{
    // 64 zero bytes do not decode, and the error must contain the sound's name so a log line shows
    // which file failed.
    auto result = AudioPlayer::make(std::make_shared<std::vector<std::uint8_t> const>(64, 0), "broken.caf");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error().find("broken.caf"), std::string::npos) << result.error();
}

} // namespace
