// zorbel-fuzz-seeds <resources> <out>: seed corpora for the fuzz targets from the generated resources,
// one folder per target under <out>. Property lists go in both encodings; the movie loses its media
// data (only the boxes around it matter to the header reader); sounds are kept whole when small and
// cut to their first bytes otherwise, so that the fuzzer spends its time on headers.
#include "core/FileReading.h"
#include "core/PropertyList.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSoundSeedBytes = 16 * 1024;

void write(fs::path const& file, std::string_view bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// The top-level boxes of a movie with the media data box emptied.
std::string withoutMediaData(std::string_view movie)
{
    std::string out;
    std::size_t at = 0;
    while (movie.size() - at >= 8) {
        std::uint64_t size = bigEndian(movie, at, 4);
        std::size_t header = 8;
        if (size == 1 && movie.size() - at >= 16) {
            size = bigEndian(movie, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = movie.size() - at;
        }
        if (size < header || size > movie.size() - at)
            break;
        if (movie.substr(at + 4, 4) == "mdat")
            out += std::string("\0\0\0\x08mdat", 8);
        else
            out += movie.substr(at, size);
        at += size;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorbel-fuzz-seeds <resources> <out>\n");
        return 2;
    }
    fs::path resources = argv[1];
    fs::path out = argv[2];
    std::error_code error;
    int count = 0;
    for (auto const& entry : fs::recursive_directory_iterator(resources, error)) {
        if (!entry.is_regular_file())
            continue;
        auto bytes = core::readWholeFile(entry.path());
        if (!bytes)
            continue;
        std::string name = entry.path().filename().string();
        std::string extension = entry.path().extension().string();
        if (extension == ".plist") {
            write(out / "plist" / name, *bytes);
            if (auto value = core::PropertyList::parse(*bytes)) {
                auto binary = core::PropertyList::toBinary(*value);
                write(out / "plist" / (name + ".binary"), std::string_view(reinterpret_cast<char const*>(binary.data()), binary.size()));
            }
        } else if (extension == ".json") {
            write(out / "json" / name, *bytes);
            write(out / "interface" / name, *bytes);
        } else if (extension == ".strings") {
            write(out / "strings" / name, *bytes);
        } else if (extension == ".m4v" || extension == ".mp4" || extension == ".mov") {
            write(out / "movie" / name, withoutMediaData(*bytes));
        } else if (extension == ".caf" || extension == ".mp3" || extension == ".wav") {
            write(out / "sound" / name, std::string_view(*bytes).substr(0, kSoundSeedBytes));
        } else {
            continue;
        }
        ++count;
    }
    if (error) {
        std::fprintf(stderr, "zorbel-fuzz-seeds: %s: %s\n", resources.c_str(), error.message().c_str());
        return 1;
    }
    std::printf("zorbel-fuzz-seeds: %d seeds from %s\n", count, resources.c_str());
    return 0;
}
