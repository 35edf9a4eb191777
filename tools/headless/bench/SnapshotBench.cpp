// Costs of drawing a screen: turning a render tree of 300 image views into GSK render nodes (what
// the window does each frame that changed), and rendering a 768 x 1024 frame in software to PNG (what
// the headless host's snapshot does).

#include "shell/SnapshotBuilder.h"
#include "shell/SoftwareRenderer.h"
#include "shell/TextureCache.h"

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RenderTree.h"
#include "ui/View.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <filesystem>

namespace {

// A 768 x 1024 screen with 300 image views of 20 different pictures, some turned, some translucent.
std::shared_ptr<ui::View> busyScreen()
{
    auto root = ui::View::make({ 0, 0, 768, 1024 });
    root->setBackgroundColor(ui::Color::rgba(0.5, 0.7, 0.9));
    std::vector<std::shared_ptr<ui::Image const>> pictures;
    for (int i = 0; i < 20; ++i)
        pictures.push_back(ui::Image::filled(96, 96, 0xff000000u | std::uint32_t(i * 0x0c0a08), 2));
    for (int i = 0; i < 300; ++i) {
        auto view = ui::ImageView::make(pictures[std::size_t(i) % pictures.size()]);
        view->setFrame({ double(i % 15) * 50, double(i / 15) * 50, 48, 48 });
        if (i % 7 == 0)
            view->setTransform(ui::AffineTransform::makeRotation(0.3));
        if (i % 5 == 0)
            view->setAlpha(0.7);
        root->addSubview(view);
    }
    auto label = ui::Label::make({ 20, 980, 700, 40 });
    label->setText("Three hundred pictures");
    root->addSubview(label);
    return root;
}

void BM_BuildRenderNodesOf300ImageViews(benchmark::State& state)
{
    auto root = busyScreen();
    auto tree = ui::RenderTree::build(*root, {});
    shell::TextureCache textures;
    gsk_render_node_unref(shell::SnapshotBuilder::build(*tree, textures)); // textures made once, as in the window
    for (auto _ : state) {
        GskRenderNode* node = shell::SnapshotBuilder::build(*tree, textures);
        benchmark::DoNotOptimize(node);
        gsk_render_node_unref(node);
    }
}
BENCHMARK(BM_BuildRenderNodesOf300ImageViews)->Unit(benchmark::kMicrosecond);

void BM_SoftwareFrameToPng768x1024(benchmark::State& state)
{
    auto root = busyScreen();
    auto tree = ui::RenderTree::build(*root, {});
    shell::TextureCache textures;
    auto file = std::filesystem::temp_directory_path() / "zorbel-snapshot-bench.png";
    for (auto _ : state) {
        auto picture = shell::SoftwareRenderer::render(*tree, textures, 1);
        shell::SoftwareRenderer::writePng(*picture, file);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_SoftwareFrameToPng768x1024)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrame768x1024(benchmark::State& state)
{
    auto root = busyScreen();
    auto tree = ui::RenderTree::build(*root, {});
    shell::TextureCache textures;
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::SoftwareRenderer::render(*tree, textures, 1));
}
BENCHMARK(BM_SoftwareFrame768x1024)->Unit(benchmark::kMillisecond);

} // namespace
