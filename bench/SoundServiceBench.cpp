// Start-up sound work: preloading every sound file the generated catalogue names (what the start-up
// job does after its pause), with a fresh sound service each time so nothing comes from its cache.
#include "catalogue/GameAssetManager.h"
#include "catalogue/QMSoundManager.h"

#include "core/Bundle.h"
#include "core/RunLoop.h"
#include "media/AudioEngine.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PreloadAllSoundEffects(benchmark::State& state)
{
    media::AudioEngine::shared().configure(media::AudioEngineMode::Recording);
    auto& catalogue = GameAssetManager::sharedAssetManager();
    if (catalogue.allSoundEffects().empty()) {
        state.SkipWithError("no generated catalogue: build the resources target first");
        return;
    }
    for (auto _ : state) {
        auto service = QMSoundManager::make(core::Bundle::main(), catalogue, core::RunLoop::main());
        service->preloadAllSoundEffects();
    }
    state.counters["files"] = double(catalogue.allSoundEffects().size());
}
BENCHMARK(BM_PreloadAllSoundEffects)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
