/*
 * Turns a line of text into speech samples by running espeak-ng, caching each result as a WAV file
 * named by a hash of the program's arguments. speak builds the argument vector, reads the cached
 * file when present, otherwise runs the program into a process-specific partial file and renames
 * it into place. When speaking fails, a short hummed phrase in the voice's register is used
 * instead. Both paths then share the same filtering, trimming, fading and normalising. The cache
 * folder is shared state guarded by a mutex: setSpeechCacheDirectory may change it at any time,
 * and speak takes a copy at the start of each call.
 */
#include "sound/Speech.h"

#include "sound/SoundFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <vector>

// The process environment, handed to the spawned program so it sees the same PATH and locale.
extern char** environ;

namespace assetgen {

namespace {
std::mutex cacheLock;
std::filesystem::path cacheDirectory;

// Mixes each byte into the hash by xor and multiply, then mixes a 0xff after each word so that
// word boundaries matter: {"ab", "c"} and {"a", "bc"} hash differently.
std::uint64_t hashOf(std::vector<std::string> const& words)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (auto const& word : words) {
        for (unsigned char c : word)
            hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xff) * 1099511628211ull;
    }
    return hash;
}

// Runs a program with no shell and waits for it; it succeeds only if the program exits normally
// with status zero.
bool run(std::vector<std::string> const& arguments)
{
    // The pointers refer into the strings of `arguments`, which must outlive the spawn; the
    // trailing null ends the vector.
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input and output go to /dev/null while standard error is inherited, so the
    // program's complaints still reach the console.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]; a missing program shows up here as a nonzero result.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // The wait is retried when a signal interrupts it, so the exit status is not lost.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A hummed stand-in: a little two-note "mm-hm" in the voice's register.
Samples hummed(Voice const& voice, std::string_view text)
{
    // Pitch 50 gives 140 Hz, and every 40 steps doubles it: pitch 90 gives 280 Hz and pitch 10
    // gives 70 Hz.
    double base = 140.0 * std::pow(2.0, (voice.pitch - 50) / 40.0);
    ToneShape shape;
    shape.partials = {{1, 1, 0}, {2, 0.4, 2}, {3, 0.2, 4}};
    shape.envelope = {0.03, 0.05, 0.8, 0.08};
    shape.vibratoHz = 5;
    shape.vibratoCents = 30;
    Samples out;
    double at = 0;
    // One note per four characters plus one, at most four: an 11-character line gives 3 notes
    // starting at 0, 0.18 and 0.36 s.
    for (std::size_t i = 0; i < std::min<std::size_t>(text.size() / 4 + 1, 4); ++i) {
        // Odd notes are a major third above the base (ratio 1.25), making the up-down "mm-hm"
        // shape.
        mix(out, tone(base * (i % 2 ? 1.25 : 1.0), 0.14, shape, 0.6), at);
        at += 0.18;
    }
    return out;
}
} // namespace

void setSpeechCacheDirectory(std::filesystem::path directory)
{
    std::lock_guard lock(cacheLock);
    cacheDirectory = std::move(directory);
}

Samples speak(Voice const& voice, std::string_view text)
{
    // The empty string is the placeholder for the output path after -w; it is filled in only after
    // hashing, so the cache key depends on voice, pitch, speed and text but not on where the file
    // is written.
    std::vector<std::string> arguments{"espeak-ng", "-v", voice.variant, "-p", std::to_string(voice.pitch),
        "-s", std::to_string(voice.speed), "-z", "-w", "", std::string(text)};
    std::filesystem::path directory;
    {
        std::lock_guard lock(cacheLock);
        // The folder is copied under the lock so that a concurrent setSpeechCacheDirectory cannot
        // change it partway through the call.
        directory = cacheDirectory.empty() ? std::filesystem::temp_directory_path() / "zorbel-assetgen" : cacheDirectory;
    }
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    char name[32];
    // The 64-bit hash printed as 16 zero-padded hex digits names the cache file.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hashOf(arguments)));
    auto cached = directory / (std::string(name) + ".wav");

    Samples samples;
    // A cache hit skips running the program entirely.
    if (auto existing = readSoundFile(cached)) {
        samples = std::move(*existing);
    } else {
        // Written beside the cache entry and renamed, so a half-written file is never taken.
        auto partial = directory / (std::string(name) + "." + std::to_string(getpid()) + ".part.wav");
        arguments[9] = partial.string();
        bool spoken = run(arguments);
        auto fresh = spoken ? readSoundFile(partial) : std::nullopt;
        // An empty result counts as failure, so silent output is never cached.
        if (fresh && !fresh->empty()) {
            // If the rename fails the samples are still used, and the next build simply speaks the
            // line again.
            std::filesystem::rename(partial, cached, ignored);
            samples = std::move(*fresh);
        } else {
            std::filesystem::remove(partial, ignored);
            std::fprintf(stderr, "zorbel-assetgen: espeak-ng could not say \"%.*s\"; a hummed line stands in\n", int(text.size()), text.data());
            samples = hummed(voice, text);
        }
    }
    // The synthesiser speaks at 22 kHz: smooth the upsampled edges and take off its silent ends.
    filter(samples, Biquad::Kind::LowPass, 9000, 0.707);
    // Cuts everything quieter than 2% of the peak from both ends, keeping 0.015 s (662 frames) of
    // margin.
    trimSilence(samples, 0.02, 0.015);
    fade(samples, 0.005, 0.03);
    normalize(samples, 0.85);
    return samples;
}

} // namespace assetgen
