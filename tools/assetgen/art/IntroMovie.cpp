// The intro movies "intro.m4v" and "intro-ipadhd.m4v", one and the same 768 x 1024 movie: about four seconds
// of the party table, the title "Zorbel's Tea Party" bouncing in, three cups landing for the guests,
// and a short bell jingle. Frames are drawn with cairo and streamed raw to ffmpeg (run directly with
// an argument vector, never through a shell) over a socket, the jingle goes through a CAF file, and
// ffmpeg makes VP9 video with Opus sound in an MP4 container, one encoder thread and every bit-exact
// flag set.
//
// VP9 and Opus rather than H.264 and AAC: GStreamer decodes them with small plugins of their own,
// where H.264 and AAC go through its libav plugin, which maps about 180 libraries. With it the
// movie's first picture came about 300 ms later, and the app held about 75 MB more while the movie
// played and 35 MB more after it.
//
// The movies are kept in the generator's cache under a hash of everything that goes into them (every
// frame, the jingle and the ffmpeg arguments), so a rebuild with unchanged inputs copies them instead
// of encoding again, and two runs always give the same files.
//
// The movies go to the output folder the generator hands its families, the cached copies to its
// cache folder.
//
// Beside each movie goes its poster, "intro-poster.png" and "intro-ipadhd-poster.png": the movie's
// first picture as the app decodes it, written by zorbel-movie-poster (built beside the generator)
// from the movie just made, never cached (it depends on the system's decoders as much as on the
// movie). The app shows it until the movie's own first picture is there. When it cannot be made the
// movie has no poster, with a warning, and the app shows the movie as it comes.
//
// The high-resolution name holds the same 768 x 1024 movie: the window shows the 1024-point screen at
// about 900 pixels high (a full-screen window at about its monitor's height), so a 1536 x 2048 movie
// only cost decoding: about 200 MB more resident memory while it played, for pixels scaled away.

#include "Families.h"
#include "art/Painter.h"
#include "art/SceneArt.h"
#include "sound/SoundFile.h"
#include "sound/Synth.h"

#include <cairo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace assetgen {
namespace {

namespace fs = std::filesystem;

int const kFramesPerSecond = 25;
double const kSeconds = 4;

// FNV-1a over 64-bit words: quick enough for every frame of the movie.
class Hash {
public:
    void add(void const* data, std::size_t size)
    {
        auto bytes = static_cast<unsigned char const*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            m_value = (m_value ^ word) * 1099511628211ull;
        }
        for (; i < size; ++i)
            m_value = (m_value ^ bytes[i]) * 1099511628211ull;
    }
    void add(std::string const& text) { add(text.data(), text.size() + 1); }
    std::string hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_value));
        return text;
    }

private:
    std::uint64_t m_value = 1469598103934665603ull;
};

Samples jingle()
{
    ToneShape bell;
    bell.partials = {{1, 1, 1.5}, {2, 0.35, 3}, {3, 0.15, 5}, {4.2, 0.08, 8}};
    bell.envelope = {0.004, 0.2, 0.5, 0.5};
    Samples out = silence(kSeconds);
    // A rising arpeggio as the title arrives, then one tinkle for each cup and a closing chord.
    int const rise[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        mix(out, tone(noteFrequency(rise[i]), 0.18, bell, 0.5), 0.15 + i * 0.16);
    for (int i = 0; i < 3; ++i)
        mix(out, tone(noteFrequency(88 + i * 3), 0.1, bell, 0.3), 1.5 + i * 0.5);
    for (int note : {60, 64, 67, 72})
        mix(out, tone(noteFrequency(note), 0.7, bell, 0.3), 3.0);
    out.resize(framesFor(kSeconds));
    fade(out, 0.005, 0.3);
    normalize(out, 0.8);
    return out;
}

double easeOutBack(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    double const s = 1.7;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

void cupFromAbove(Painter& p, double cx, double cy, double r, Color color, Color drink)
{
    p.shape(Painter::circle(cx, cy, r * 1.45), palette::white, 2);
    p.shape(Painter::circle(cx, cy, r), color, 2.5);
    p.fill(Painter::circle(cx, cy, r * 0.72), drink);
    p.gloss(cx - r * 0.3, cy - r * 0.35, r * 0.3, r * 0.18, 0.5);
}

// One frame, in scene points, at `t` seconds; the background is already painted.
void drawFrame(Painter& p, double t)
{
    cairo_t* cr = p.cr();
    struct Cup { double x, y; Color color, drink; };
    Cup const cups[] = {{200, 700, palette::red, palette::tea}, {384, 800, palette::green, palette::lemonade}, {568, 700, palette::blue, palette::tea}};
    for (int i = 0; i < 3; ++i) {
        double grow = easeOutBack((t - 1.5 - i * 0.5) / 0.35);
        if (grow <= 0)
            continue;
        p.saved([&] {
            cairo_translate(cr, cups[i].x, cups[i].y);
            cairo_scale(cr, grow, grow);
            cupFromAbove(p, 0, 0, 44, cups[i].color, cups[i].drink);
        });
    }
    double arrive = easeOutBack((t - 0.1) / 0.9);
    if (arrive <= 0)
        return;
    p.saved([&] {
        cairo_translate(cr, kSceneWidth / 2, 330);
        cairo_scale(cr, arrive, arrive);
        cairo_rotate(cr, 0.04 * std::sin(t * 3));
        p.shape(Painter::roundedRect(-330, -90, 660, 180, 50), palette::pink, 5);
        p.stroke(Painter::roundedRect(-314, -74, 628, 148, 38), palette::white.withAlpha(0.7), 4);
        cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        for (auto [line, y, size] : {std::tuple{"Zorbel's", -18.0, 62.0}, std::tuple{"Tea Party", 52.0, 66.0}}) {
            cairo_set_font_size(cr, size);
            cairo_text_extents_t extents;
            cairo_text_extents(cr, line, &extents);
            cairo_new_path(cr);
            cairo_move_to(cr, -extents.width / 2 - extents.x_bearing, y);
            cairo_text_path(cr, line);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 1);
            cairo_set_line_width(cr, 9);
            cairo_stroke_preserve(cr);
            cairo_set_source_rgba(cr, palette::yellow.r, palette::yellow.g, palette::yellow.b, 1);
            cairo_fill(cr);
        }
    });
}

// Starts ffmpeg with `arguments`, its input the far end of `socket`; answers its process id.
pid_t startEncoder(std::vector<std::string> const& arguments, int socket, fs::path const& log)
{
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot run ffmpeg: " + std::string(std::strerror(spawned)));
    return pid;
}

bool sendAll(int socket, unsigned char const* data, std::size_t size)
{
    while (size > 0) {
        ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zorbel-intro-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

// Encodes the movie once and writes it under each of `names`.
void makeMovie(std::vector<std::string> const& names, int width, int height, Folders const& folders)
{
    std::string const& name = names.front();
    auto deliver = [&](fs::path const& movie) {
        std::error_code error;
        for (auto const& each : names) {
            fs::copy_file(movie, folders.output / each, fs::copy_options::overwrite_existing, error);
            if (error)
                throw std::runtime_error("cannot write " + (folders.output / each).string() + ": " + error.message());
        }
    };
    TemporaryFolder work;
    auto sound = work.path() / "jingle.caf";
    if (auto problem = writeSoundFile(sound, jingle()); !problem.empty())
        throw std::runtime_error(problem);
    auto encoded = work.path() / name;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size, "-r", std::to_string(kFramesPerSecond), "-i", "pipe:0",
        "-i", sound.string(),
        "-map", "0:v", "-map", "1:a", "-c:v", "libvpx-vp9", "-deadline", "good", "-cpu-used", "4", "-threads", "1",
        "-row-mt", "0", "-crf", "32", "-b:v", "0", "-pix_fmt", "yuv420p",
        "-c:a", "libopus", "-b:a", "64k", "-ar", "48000", "-ac", "1", "-t", "4",
        "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1",
        "-movflags", "+faststart", "-f", "mp4", encoded.string()};

    // The frames: the table drawn once, the moving parts over it at every frame. They are drawn
    // twice when the movie must be encoded (once for the hash, once for ffmpeg) rather than held:
    // its frames would take about 300 MB.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> background(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    {
        cairo_t* cr = cairo_create(background.get());
        Painter p(cr, width, height);
        drawSceneFloor(p);
        drawSceneTable(p);
        cairo_destroy(cr);
    }
    int const frameCount = int(kSeconds * kFramesPerSecond);
    std::vector<unsigned char> pixels(std::size_t(width) * 4 * std::size_t(height));
    auto eachFrame = [&](std::function<bool(std::vector<unsigned char> const&)> const& use) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        for (int frame = 0; frame < frameCount; ++frame) {
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_surface(cr, background.get(), 0, 0);
            cairo_paint(cr);
            cairo_scale(cr, width / kSceneWidth, height / kSceneHeight);
            Painter p(cr, kSceneWidth, kSceneHeight);
            drawFrame(p, double(frame) / kFramesPerSecond);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            auto data = cairo_image_surface_get_data(surface);
            int stride = cairo_image_surface_get_stride(surface);
            for (int row = 0; row < height; ++row)
                std::memcpy(pixels.data() + std::size_t(row) * width * 4, data + std::size_t(row) * stride, std::size_t(width) * 4);
            if (!use(pixels))
                break;
        }
        cairo_surface_destroy(surface);
    };
    Hash hash;
    for (auto const& argument : arguments)
        hash.add(argument == encoded.string() ? name : argument == sound.string() ? "jingle" : argument);
    Samples sounds = jingle();
    hash.add(sounds.data(), sounds.size() * sizeof(float));
    eachFrame([&](auto const& frame) { hash.add(frame.data(), frame.size()); return true; });

    auto cached = folders.cache.empty() ? fs::path() : folders.cache / ("movie-" + hash.hex() + ".m4v");
    std::error_code error;
    if (!cached.empty() && fs::exists(cached, error)) {
        deliver(cached);
        return;
    }

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("cannot make a socket for ffmpeg");
    auto log = work.path() / "ffmpeg.log";
    pid_t pid;
    try {
        pid = startEncoder(arguments, ends[1], log);
    } catch (...) {
        close(ends[0]);
        close(ends[1]);
        throw;
    }
    close(ends[1]);
    bool sent = true;
    eachFrame([&](auto const& frame) { return sent = sendAll(ends[0], frame.data(), frame.size()); });
    close(ends[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (!sent || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream messages(log);
        std::string text((std::istreambuf_iterator<char>(messages)), std::istreambuf_iterator<char>());
        throw std::runtime_error("ffmpeg could not make " + name + ": " + text);
    }
    deliver(encoded);
    if (!cached.empty()) {
        // Copied beside the cache entry and renamed, so a half-written file is never taken.
        fs::create_directories(folders.cache, error);
        auto partial = cached;
        partial += ".partial";
        fs::copy_file(encoded, partial, fs::copy_options::overwrite_existing, error);
        if (!error)
            fs::rename(partial, cached, error);
    }
}

// Where a movie's poster goes: "name.m4v" -> "name-poster.png".
fs::path posterPath(fs::path const& movie)
{
    return movie.parent_path() / (movie.stem().string() + "-poster.png");
}

// Writes the first picture of the movie `names` front under `output` as the poster of each name.
void makePosters(std::vector<std::string> const& names, fs::path const& output)
{
    std::error_code error;
    for (auto const& each : names)
        fs::remove(posterPath(output / each), error); // none rather than one of an older movie
    auto tool = fs::read_symlink("/proc/self/exe", error).parent_path() / "zorbel-movie-poster";
    auto poster = posterPath(output / names.front());
    pid_t pid = 0;
    std::vector<std::string> arguments{tool.string(), (output / names.front()).string(), poster.string()};
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int status = 0;
    if (error || posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "warning: cannot run %s: the intro movie has no poster\n", tool.c_str());
        return;
    }
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(poster, error)) {
        std::fprintf(stderr, "warning: the intro movie's first picture could not be decoded: it has no poster\n");
        fs::remove(poster, error);
        return;
    }
    for (auto const& each : names) {
        if (posterPath(output / each) != poster)
            fs::copy_file(poster, posterPath(output / each), fs::copy_options::overwrite_existing, error);
        if (error)
            throw std::runtime_error("cannot write " + posterPath(output / each).string() + ": " + error.message());
    }
}

// The title is the generator's only text. Once it is drawn, cairo's font caches and fontconfig's
// own are let go, so that nothing of them is left for the leak checker; no picture has been drawn
// yet at this point and none of them uses text. fontconfig comes in through cairo and is not linked
// directly, so its clean-up is looked up at run time.
void releaseFonts()
{
    cairo_debug_reset_static_data();
    if (auto finish = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "FcFini")))
        finish();
}

void introMovies(ArtSet& art)
{
    Folders const& folders = art.folders();
    if (folders.output.empty())
        throw std::runtime_error("the intro movies have no output folder");
    std::error_code error;
    fs::create_directories(folders.output, error);
    std::vector<std::string> const names{ "intro.m4v", "intro-ipadhd.m4v" };
    makeMovie(names, 768, 1024, folders);
    makePosters(names, folders.output);
    releaseFonts();
}

RegisterArtFamily const family("introMovie", introMovies);

} // namespace
} // namespace assetgen
