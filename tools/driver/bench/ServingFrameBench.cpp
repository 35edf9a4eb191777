// The cost of one frame of the quiet serving scene on the main thread: the run loop's frame (the
// scene's display callback, the candles' and the radio's animations), the render tree, GTK's render
// nodes and their drawing by GSK's cairo path at the window's usual 0.88 pixels per point, with the
// textures made at that resolution (argument 88) or at the pictures' own (argument 0). The real
// app is laid to serving in the headless host by the scenery script's first part; nobody touches it
// while frames are timed. Reports the mean and the tail (p99, worst).

#include "driver/LaunchTarget.h"

#include "headless/HeadlessHost.h"
#include "headless/ScriptRunner.h"

#include "shell/SnapshotBuilder.h"
#include "shell/SoftwareRenderer.h"
#include "shell/TextureCache.h"

#include "ui/RenderTree.h"
#include "ui/Window.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The scenery script up to its snapshot of the served table: the table laid and serving.
std::string scriptToServing()
{
    std::ifstream file(ZORBEL_SCENERY_SCRIPT);
    std::string line;
    std::ostringstream script;
    while (std::getline(file, line) && line.rfind("snapshot", 0) != 0)
        script << line << '\n';
    return script.str();
}

void reportTail(benchmark::State& state, std::vector<double>& milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
    state.counters["worst_ms"] = milliseconds.back();
}

void BM_QuietServingFrame(benchmark::State& state)
{
    headless::HeadlessHost host;
    std::ostringstream errors;
    headless::ScriptRunner runner(host, driver::launchTarget(driver::Target::App), errors);
    if (runner.run(scriptToServing()) != headless::ScriptRunner::Success) {
        state.SkipWithError(("the scene did not reach serving: " + errors.str()).c_str());
        return;
    }
    auto window = host.window();
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    ui::RenderTreeCache trees;
    shell::TextureCache textures;
    // Argument: the window's pixels per point in hundredths; 0 draws every picture at its own size.
    textures.setPixelsPerPoint(double(state.range(0)) / 100);
    std::vector<double> milliseconds;
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        host.stepFrames(1);
        auto tree = trees.update(*window, host.driver().loop().now());
        GskRenderNode* node = shell::SnapshotBuilder::build(*tree, textures);
        auto picture = shell::SoftwareRenderer::render(*tree, textures, 0.88);
        benchmark::DoNotOptimize(picture);
        if (node)
            gsk_render_node_unref(node);
        textures.prune(host.driver().loop().now());
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        nodes = tree->nodes().size() - tree->firstVisibleNode();
    }
    state.counters["painted_nodes"] = double(nodes);
    reportTail(state, milliseconds);
}
BENCHMARK(BM_QuietServingFrame)->Arg(0)->Arg(88)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
