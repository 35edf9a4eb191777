// Sound start-up costs: decoding a file, making a player per play (the sound service's pattern), and
// the time from play() to the first mixed buffer that carries the sound (SDL's dummy output).
#include "media/AudioEngine.h"
#include "media/AudioPlayer.h"
#include "media/DecodedSound.h"
#include "media/SoundFiles.h"

#include <SDL2/SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace media;
using Clock = std::chrono::steady_clock;

namespace {

void decodeBench(benchmark::State& state, int format, int rate)
{
    auto data = media::testing::makeTone(format, rate, rate); // one second
    if (!data) {
        state.SkipWithError("format cannot be written here");
        return;
    }
    for (auto _ : state) {
        auto decoded = DecodedSound::decodeUncached(*data);
        if (!decoded) {
            state.SkipWithError(decoded.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(decoded);
    }
}

void BM_DecodeOneSecondCaf44k(benchmark::State& state)
{
    decodeBench(state, media::testing::cafFormat, 44100);
}
BENCHMARK(BM_DecodeOneSecondCaf44k)->Unit(benchmark::kMillisecond);

void BM_DecodeOneSecondCaf22kResampled(benchmark::State& state)
{
    decodeBench(state, media::testing::cafFormat, 22050);
}
BENCHMARK(BM_DecodeOneSecondCaf22kResampled)->Unit(benchmark::kMillisecond);

void BM_DecodeOneSecondMp3(benchmark::State& state)
{
    decodeBench(state, media::testing::mp3Format, 44100);
}
BENCHMARK(BM_DecodeOneSecondMp3)->Unit(benchmark::kMillisecond);

// A new player for every play from data decoded before: what each sound effect costs.
void BM_MakePlayerFromCachedData(benchmark::State& state)
{
    core::RunLoop loop;
    AudioEngine::shared().configure(AudioEngineMode::Recording, loop);
    auto data = media::testing::makeTone(media::testing::mp3Format, 44100);
    if (!data || !DecodedSound::decode(data)) {
        state.SkipWithError("the tone does not decode");
        return;
    }
    for (auto _ : state) {
        auto made = AudioPlayer::make(data, "tone.mp3");
        if (!made) {
            state.SkipWithError(made.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_MakePlayerFromCachedData)->Unit(benchmark::kMicrosecond);

// When the mixer first mixed a buffer that is not silent; 0 until then.
std::atomic<Clock::rep> heardAt { 0 };

void listen(void*, Uint8* stream, int length)
{
    auto const* samples = reinterpret_cast<std::int16_t const*>(stream);
    for (int i = 0; i < length / 2; ++i) {
        if (samples[i] != 0) {
            Clock::rep none = 0;
            heardAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
            return;
        }
    }
}

// From play() to the end of the mixing of the first buffer with the sound in it.
void BM_PlayToFirstMixedBuffer(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    core::RunLoop loop;
    AudioEngine::shared().configure(AudioEngineMode::Device, loop);
    if (!AudioEngine::shared().open()) {
        state.SkipWithError("no output");
        return;
    }
    auto made = AudioPlayer::make(media::testing::makeWavSeconds(0.5), "tone.wav");
    if (!made) {
        state.SkipWithError(made.error().c_str());
        AudioEngine::shared().close();
        return;
    }
    Mix_SetPostMix(listen, nullptr);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        heardAt = 0;
        auto const start = Clock::now();
        if (!(*made)->play()) {
            state.SkipWithError("play() failed");
            break;
        }
        Clock::rep at = 0;
        while ((at = heardAt.load()) == 0 && Clock::now() - start < std::chrono::seconds(2))
            std::this_thread::yield();
        if (at == 0) {
            state.SkipWithError("the sound never reached a mixed buffer");
            break;
        }
        double const seconds = std::chrono::duration<double>(Clock::duration(at) - start.time_since_epoch()).count();
        state.SetIterationTime(seconds);
        milliseconds.push_back(seconds * 1000);
        (*made)->stop();
        loop.runPending();
        // Let buffers mixed before the stop drain, then start at a random phase against the device's
        // buffer clock, as a tap would.
        std::this_thread::sleep_for(std::chrono::microseconds(30000 + std::rand() % 12000));
    }
    Mix_SetPostMix(nullptr, nullptr);
    made = core::Error {};
    AudioEngine::shared().close();
    if (!milliseconds.empty()) {
        // The tail is what a child notices: one late sound in a hundred taps.
        std::sort(milliseconds.begin(), milliseconds.end());
        state.counters["p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
        state.counters["worst_ms"] = milliseconds.back();
    }
}
BENCHMARK(BM_PlayToFirstMixedBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
