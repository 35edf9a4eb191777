// Start-up sound work: preloading every sound file the generated catalogue names (what the start-up
// job does after its pause), with a fresh sound service each time so nothing comes from its cache.
#include "catalogue/GameAssetManager.h"
#include "catalogue/QMSoundManager.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "media/AudioEngine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_PreloadAllSoundEffects(benchmark::State& state)
{
    media::AudioEngine::shared().configure(media::AudioEngineMode::Recording);
    auto& catalogue = GameAssetManager::sharedAssetManager();
    if (catalogue.allSoundEffects().empty()) {
        state.SkipWithError("no generated catalogue: build the resources target first");
        return;
    }
    // A file that cannot be read or decoded is a system log line, and would make the figure too good.
    std::vector<std::string> failures;
    auto sink = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
        if (level == core::LogLevel::System)
            failures.push_back(line);
    });
    for (auto _ : state) {
        auto service = QMSoundManager::make(core::Bundle::main(), catalogue, core::RunLoop::main());
        service->preloadAllSoundEffects();
    }
    if (!failures.empty())
        state.SkipWithError(("not every sound loaded: " + failures.front()).c_str());
    state.counters["files"] = double(catalogue.allSoundEffects().size());
}
BENCHMARK(BM_PreloadAllSoundEffects)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
