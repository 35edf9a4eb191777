// zorbel-assetgen [--cache DIR] OUTDIR: draws every registered picture (@1x and @2x PNG, and the phone's
// "~phone" files at the phone's size), makes every
// registered sound (CAF, MP3) and writes the catalogue "GameAssets.plist" into OUTDIR. The same
// sources always give the same files. Exits non-zero, naming the problem, when anything fails.

#include "Catalogue.h"
#include "Families.h"
#include "art/Painter.h"
#include "sound/SoundFile.h"
#include "sound/Speech.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// One file of a picture: its drawing scaled by `factor` (1 for the tablet, kPhoneFactor for the
// phone) at `scale` pixels a point.
struct Rendition {
    double factor;
    int scale;
    char const* suffix;
};
// Pictures without phoneVariant skip both phone rows, so they yield only the two tablet files.
constexpr Rendition kRenditions[] = {
    {1, 1, ""},
    {1, 2, "@2x"},
    {kPhoneFactor, 1, "~phone"},
    {kPhoneFactor, 2, "~phone@2x"},
};

// Draws each rendition on its own ARGB surface and writes it as PNG. Answers an empty string on
// success, or the first error, after which later renditions are not made.
std::string renderPicture(Picture const& picture, fs::path const& directory)
{
    auto stem = picture.name.substr(0, picture.name.size() - 4);
    for (auto const& rendition : kRenditions) {
        if (rendition.factor != 1 && !picture.phoneVariant)
            continue;
        double const pixelsPerPoint = rendition.factor * rendition.scale;
        // Pixel sizes are rounded up so a fractional size never crops the drawing: a 150×112 point
        // picture at @2x becomes 300×224 pixels.
        int width = int(std::ceil(picture.width * pixelsPerPoint));
        int height = int(std::ceil(picture.height * pixelsPerPoint));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        // The context is scaled before the painter is made, so every drawing works in points
        // whatever the rendition.
        cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
        Painter painter(cr, picture.width, picture.height);
        std::string error;
        try {
            picture.draw(painter);
        } catch (std::exception const& e) {
            error = picture.name + ": " + e.what();
        }
        // A drawing exception takes precedence; otherwise a failure status left on the cairo
        // context is reported.
        if (error.empty() && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            error = picture.name + ": " + cairo_status_to_string(cairo_status(cr));
        cairo_destroy(cr);
        auto file = directory / (stem + rendition.suffix + ".png");
        // No PNG is written for a failed drawing.
        if (error.empty() && cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS)
            error = "cannot write " + file.string();
        cairo_surface_destroy(surface);
        if (!error.empty())
            return error;
    }
    return {};
}

// An empty buffer counts as a failure; writeSoundFile's answer is passed on as the job's error,
// where empty means success to runParallel.
std::string makeSound(Sound const& sound, fs::path const& directory)
{
    try {
        auto samples = sound.make();
        if (samples.empty())
            return sound.name + ": made no samples";
        return writeSoundFile(directory / sound.name, samples);
    } catch (std::exception const& e) {
        return sound.name + ": " + e.what();
    }
}

// Runs jobs 0..count-1 on a few threads; answers the errors in job order.
std::vector<std::string> runParallel(std::size_t count, std::function<std::string(std::size_t)> const& job)
{
    std::vector<std::string> errors(count);
    std::atomic<std::size_t> nextJob{0};
    // hardware_concurrency may report 0, so the count is clamped to between one and four threads.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            // Each worker claims the next index with an atomic increment, so every job runs
            // exactly once; each writes only its own slot, so no lock is needed and messages stay
            // in job order.
            for (std::size_t i; (i = nextJob++) < count;)
                errors[i] = job(i);
        });
    }
    for (auto& worker : workers)
        worker.join();
    // Successful jobs left empty strings, which are dropped here.
    std::erase(errors, std::string());
    return errors;
}

int usage()
{
    std::fprintf(stderr, "usage: zorbel-assetgen [--cache DIR] OUTDIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path output;
    fs::path cache;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // --cache takes the next argument. A second OUTDIR, a trailing --cache or any other option
        // prints usage and exits with 2.
        if (argument == "--cache" && i + 1 < argc)
            cache = argv[++i];
        else if (!argument.empty() && argument[0] != '-' && output.empty())
            output = argument;
        else
            return usage();
    }
    if (output.empty())
        return usage();

    auto started = std::chrono::steady_clock::now();
    std::error_code error;
    fs::create_directories(output, error);
    // Set before any sound family or sound job runs.
    if (!cache.empty())
        setSpeechCacheDirectory(cache);

    Catalogue catalogue;
    Folders const folders{output, cache};
    ArtSet art(catalogue, folders);
    SoundSet sounds(catalogue, folders);
    // Families only register pictures and sounds here; an exception while registering stops the
    // run before any file is made.
    try {
        for (auto const& [name, family] : artFamilies())
            family(art);
        for (auto const& [name, family] : soundFamilies())
            family(sounds);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "zorbel-assetgen: %s\n", e.what());
        return 1;
    }

    // Pictures and sounds share one name set, so a sound may not reuse a picture's name either;
    // the first duplicate ends the run.
    std::set<std::string> names;
    for (auto const& picture : art.pictures()) {
        if (!names.insert(picture.name).second) {
            std::fprintf(stderr, "zorbel-assetgen: two pictures are named \"%s\"\n", picture.name.c_str());
            return 1;
        }
    }
    for (auto const& sound : sounds.sounds()) {
        if (!names.insert(sound.name).second) {
            std::fprintf(stderr, "zorbel-assetgen: two sounds are named \"%s\"\n", sound.name.c_str());
            return 1;
        }
    }

    auto const& pictures = art.pictures();
    auto const& soundList = sounds.sounds();
    // Pictures may live in a sub-bundle ("KeluBrimble.bundle/arrow.png"): its folder is made first.
    for (auto const& picture : pictures) {
        std::error_code folderError;
        // A failure here shows up later as a "cannot write" error from renderPicture.
        fs::create_directories((output / picture.name).parent_path(), folderError);
    }
    // Sounds take job indices 0..S-1 and pictures follow, so with 3 sounds, job 5 renders
    // pictures[2].
    auto errors = runParallel(pictures.size() + soundList.size(), [&](std::size_t i) {
        return i < soundList.size() ? makeSound(soundList[i], output) : renderPicture(pictures[i - soundList.size()], output);
    });
    // The catalogue is written after all jobs, and its problem is reported alongside theirs.
    if (auto problem = catalogue.write(output / "GameAssets.plist"); !problem.empty())
        errors.push_back(problem);
    for (auto const& message : errors)
        std::fprintf(stderr, "zorbel-assetgen: %s\n", message.c_str());
    if (!errors.empty())
        return 1;

    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("zorbel-assetgen: %zu pictures, %zu sounds and the catalogue in %.1f s\n", pictures.size(), soundList.size(), elapsed);
    return 0;
}
