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
#include "shell/UploadPool.h"

#include "ui/RenderTree.h"
#include "ui/Window.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
// After gtk.h: GSK's GL renderer is declared apart.
#include <gsk/gl/gskglrenderer.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

// The real app in `host`, laid to serving; its window, or null when the benchmark was skipped.
std::shared_ptr<ui::Window> layToServing(benchmark::State& state, headless::HeadlessHost& host)
{
    std::ostringstream errors;
    headless::ScriptRunner runner(host, driver::launchTarget(driver::Target::App), errors);
    if (runner.run(scriptToServing()) != headless::ScriptRunner::Success) {
        state.SkipWithError(("the scene did not reach serving: " + errors.str()).c_str());
        return nullptr;
    }
    auto window = host.window();
    if (!window)
        state.SkipWithError("no window");
    return window;
}

void BM_QuietServingFrame(benchmark::State& state)
{
    headless::HeadlessHost host;
    auto window = layToServing(state, host);
    if (!window)
        return;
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

// Main-thread CPU time (what the frame costs this thread, not the renderer's helper threads).
double threadMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A toplevel surface of `width` x `height` for a renderer to draw into.
GdkSurface* windowSurface(GdkDisplay* display, int width, int height)
{
    GdkSurface* surface = gdk_surface_new_toplevel(display);
    struct Size {
        int width, height;
    };
    static Size size;
    size = { width, height };
    g_signal_connect(surface, "compute-size", G_CALLBACK(+[](GdkToplevel*, GdkToplevelSize* s, gpointer) {
        gdk_toplevel_size_set_size(s, size.width, size.height);
    }), nullptr);
    GdkToplevelLayout* layout = gdk_toplevel_layout_new();
    gdk_toplevel_present(GDK_TOPLEVEL(surface), layout);
    gdk_toplevel_layout_unref(layout);
    // Let the server map it at its size.
    for (int i = 0; i < 500 && (!gdk_surface_get_mapped(surface) || gdk_surface_get_width(surface) != width); ++i) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return surface;
}

// The window's usual size.
int const width = 675, height = 900;

// The app laid to serving, to be drawn in a window; no window when the benchmark was skipped.
struct ServingScene {
    std::unique_ptr<headless::HeadlessHost> host;
    std::shared_ptr<ui::Window> window;
};
ServingScene servingInWindow(benchmark::State& state)
{
    if (!gtk_init_check()) {
        state.SkipWithError("no display (run it under xvfb-run -a)");
        return {};
    }
    auto host = std::make_unique<headless::HeadlessHost>();
    auto window = layToServing(state, *host);
    return { std::move(host), std::move(window) };
}

// Runs `draw` once per iteration as a real window draws: in the paint phase of the surface's frame
// clock, one frame asked for at a time, with the main loop running between frames (GDK reading the X
// connection, as the window's loop does; drawn back to back without it, GDK's X11 path makes fresh
// shared-memory pages for every frame and the cost doubles). The iteration time is the main thread's
// CPU time from one paint to the next (the drawing, the events read and whatever else the loop did),
// not the wait for the frame clock; its tail is reported too. Answers its mean.
template <typename Draw>
double timeFrames(benchmark::State& state, GdkSurface* surface, Draw&& draw)
{
    struct Paint {
        Draw& draw;
        bool painted = false;
    } paint { draw };
    GdkFrameClock* clock = gdk_surface_get_frame_clock(surface);
    gulong const handler = g_signal_connect(clock, "paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
        auto* p = static_cast<Paint*>(data);
        p->draw();
        p->painted = true;
    }), &paint);
    auto paced = [&] {
        paint.painted = false;
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
        while (!paint.painted)
            g_main_context_iteration(nullptr, TRUE);
    };
    paced();
    std::vector<double> milliseconds;
    double last = threadMilliseconds();
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        paced();
        double const now = threadMilliseconds();
        milliseconds.push_back(now - last);
        state.SetIterationTime((now - last) / 1000);
        last = now;
    }
    g_signal_handler_disconnect(clock, handler);
    // The pace the frame clock kept (about 16.7 ms at 60 Hz).
    state.counters["frame_interval_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
        / double(std::max<std::size_t>(1, milliseconds.size()));
    double total = 0;
    for (double each : milliseconds)
        total += each;
    reportTail(state, milliseconds);
    return total / double(std::max<std::size_t>(1, milliseconds.size()));
}

// Where the serving scene changes at every frame: its fading views, at `scale` pixels per point.
std::vector<graphene_rect_t> changingAreas(ui::RenderTree const& tree, double scale)
{
    std::vector<graphene_rect_t> areas;
    for (auto const& node : tree.nodes()) {
        if (node.opacity < 1 && node.descendantCount == 0) {
            ui::Rect r = node.toScreen.apply(node.bounds);
            areas.push_back(GRAPHENE_RECT_INIT(float(r.origin.x * scale), float(r.origin.y * scale), float(r.size.width * scale),
                float(r.size.height * scale)));
        }
    }
    return areas;
}

// The frame as the window makes it: the run loop's frame, the render tree, the canvas's nodes (the
// letterboxed screen on black), and GSK's renderer drawing what changed since the last frame (the
// renderer diffs the nodes against the last frame's and redraws only the damage). Arguments: GSK's
// cairo renderer (gl 0) or its GL renderer (gl 1); pictures as textures (cairo_pictures 0, what the
// window gives the GL renderer) or as cairo drawings of the cached pixels (1, what it gives the cairo
// one), with the views that stay still drawn as still layers (still_layers 1, what the window does
// with cairo pictures) or every view at every frame (0). Frames are paced by the surface's frame
// clock with the X connection read between them (timeFrames); with cairo the copies' memory is held
// as the window holds it (shell::UploadPool). Reports the main thread's CPU time per frame with its
// tail, and by part (with cairo also GSK's drawing alone).
// Needs a display (run it under xvfb-run).
void BM_WindowServingFrame(benchmark::State& state)
{
    auto scene = servingInWindow(state);
    if (!scene.window)
        return;
    auto& host = *scene.host;
    auto const& window = scene.window;
    GdkSurface* surface = windowSurface(gdk_display_get_default(), width, height);
    if (gdk_surface_get_width(surface) != width || gdk_surface_get_height(surface) != height) {
        state.SkipWithError("the window surface did not get its size");
        gdk_surface_destroy(surface);
        return;
    }
    bool const gl = state.range(0) == 1;
    bool const cairoPictures = state.range(1) == 1;
    bool const stillLayers = state.range(2) == 1;
    GskRenderer* renderer = gl ? gsk_gl_renderer_new() : gsk_cairo_renderer_new();
    GError* error = nullptr;
    if (!gsk_renderer_realize(renderer, surface, &error)) {
        state.SkipWithError((std::string("the renderer did not start: ") + (error ? error->message : "?")).c_str());
        g_clear_error(&error);
        g_object_unref(renderer);
        gdk_surface_destroy(surface);
        return;
    }
    // As the window's canvas does while frames follow one another: the memory of the copies to the
    // X server is kept from frame to frame.
    shell::UploadPool uploads;
    if (!gl)
        uploads.keepFor(surface);
    ui::RenderTreeCache trees;
    shell::FrameNodes frameNodes(cairoPictures ? shell::FrameNodes::Pictures::CairoSurfaces : shell::FrameNodes::Pictures::Textures);
    frameNodes.setStillLayers(stillLayers);
    cairo_region_t* nothingExposed = cairo_region_create();
    // Main-thread time of the three parts: the run loop's frame and the render tree, our render nodes,
    // GSK's drawing.
    double update = 0, nodes = 0, render = 0;
    auto draw = [&] {
        double const t0 = threadMilliseconds();
        host.stepFrames(1);
        auto tree = trees.update(*window, host.driver().loop().now());
        double const t1 = threadMilliseconds();
        GtkSnapshot* snapshot = gtk_snapshot_new();
        frameNodes.append(snapshot, *tree, width, height);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        double const t2 = threadMilliseconds();
        gsk_renderer_render(renderer, node, nothingExposed);
        gsk_render_node_unref(node);
        frameNodes.didDraw(host.driver().loop().now());
        double const t3 = threadMilliseconds();
        update += t1 - t0;
        nodes += t2 - t1;
        render += t3 - t2;
    };
    // The first frames draw everything; after a second the still views are drawn as still layers.
    for (int i = 0; i < 60; ++i)
        draw();
    update = nodes = render = 0;
    double const cpu = timeFrames(state, surface, draw);
    // GSK's drawing alone, without showing it: the frame's nodes drawn by cairo into a window-sized
    // picture, clipped to where the scene changes (as GSK clips its drawing to the damage).
    double drawn = 0;
    if (!gl) {
        cairo_surface_t* offscreen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        int const offscreenFrames = 100;
        for (int i = 0; i < offscreenFrames; ++i) {
            host.stepFrames(1);
            auto tree = trees.update(*window, host.driver().loop().now());
            GtkSnapshot* snapshot = gtk_snapshot_new();
            frameNodes.append(snapshot, *tree, width, height);
            GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
            double const start = threadMilliseconds();
            cairo_t* cr = cairo_create(offscreen);
            for (auto const& area : changingAreas(*tree, double(width) / tree->size().width))
                cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
            cairo_clip(cr);
            gsk_render_node_draw(node, cr);
            cairo_destroy(cr);
            drawn += threadMilliseconds() - start;
            gsk_render_node_unref(node);
            frameNodes.didDraw(host.driver().loop().now());
        }
        cairo_surface_destroy(offscreen);
        state.counters["offscreen_draw_ms"] = drawn / offscreenFrames;
    }
    double const frames = double(state.iterations() + 1); // timeFrames draws one before it times
    state.counters["thread_cpu_ms"] = cpu;
    state.counters["update_ms"] = update / frames;
    state.counters["nodes_ms"] = nodes / frames;
    state.counters["gsk_ms"] = render / frames;
    state.counters["still_layers"] = double(frameNodes.stillLayers());
    cairo_region_destroy(nothingExposed);
    gsk_renderer_unrealize(renderer);
    g_object_unref(renderer);
    gdk_surface_destroy(surface);
}
// The floor under the frame above: GSK's cairo renderer in the same surface redrawing only the
// areas the serving scene changes at every frame (its fading views, found in its render tree), over
// one still full-window picture; what is drawn over the picture there is a plain colour changing
// at every frame, paced and read between frames as the window's are (timeFrames). Whatever the app
// draws, a frame of the serving scene with the cairo renderer cannot cost less than this.
void BM_WindowDamageFloor(benchmark::State& state)
{
    auto scene = servingInWindow(state);
    if (!scene.window)
        return;
    auto& host = *scene.host;
    auto const& window = scene.window;
    double const scale = double(width) / 768;
    ui::RenderTreeCache trees;
    host.stepFrames(5); // the glows start at nothing
    std::vector<graphene_rect_t> const changing = changingAreas(*trees.update(*window, host.driver().loop().now()), scale);
    GdkSurface* surface = windowSurface(gdk_display_get_default(), width, height);
    GskRenderer* renderer = gsk_cairo_renderer_new();
    if (gdk_surface_get_width(surface) != width || !gsk_renderer_realize(renderer, surface, nullptr)) {
        state.SkipWithError("no window surface or renderer");
        g_object_unref(renderer);
        gdk_surface_destroy(surface);
        return;
    }
    // The still picture: a cairo node drawing a full-window image pixel for pixel, the same node at
    // every frame.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* fill = cairo_create(pixels);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.9, 0.6, 0.3);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.2, 0.4, 0.8);
    cairo_set_source(fill, gradient);
    cairo_paint(fill);
    cairo_pattern_destroy(gradient);
    cairo_destroy(fill);
    graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    GskRenderNode* picture = gsk_cairo_node_new(&all);
    cairo_t* cr = gsk_cairo_node_get_draw_context(picture);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pixels);
    cairo_region_t* nothingExposed = cairo_region_create();
    int frame = 0;
    auto draw = [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        GdkRGBA black = { 0, 0, 0, 1 };
        gtk_snapshot_append_color(snapshot, &black, &all);
        gtk_snapshot_append_node(snapshot, picture);
        GdkRGBA glow = { 1, 0.9f, 0.5f, float(0.1 + 0.4 * ((frame++ % 30) / 30.0)) };
        for (auto const& rect : changing)
            gtk_snapshot_append_color(snapshot, &glow, &rect);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        gsk_renderer_render(renderer, node, nothingExposed);
        gsk_render_node_unref(node);
    };
    double const cpu = timeFrames(state, surface, draw);
    state.counters["thread_cpu_ms"] = cpu;
    state.counters["changing_areas"] = double(changing.size());
    cairo_region_destroy(nothingExposed);
    gsk_render_node_unref(picture);
    gsk_renderer_unrealize(renderer);
    g_object_unref(renderer);
    gdk_surface_destroy(surface);
}
BENCHMARK(BM_WindowDamageFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

BENCHMARK(BM_WindowServingFrame)
    ->ArgNames({ "gl", "cairo_pictures", "still_layers" })
    ->Args({ 0, 0, 0 })
    ->Args({ 0, 1, 0 })
    ->Args({ 0, 1, 1 })
    ->Args({ 1, 0, 0 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace
