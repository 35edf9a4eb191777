#pragma once
// A generated test movie for the fake movie backend: a file whose movie header gives `lengthSeconds`
// (time scale 600), after some media data. It holds no pictures; the fake backend reads only its
// length. Header-only, for every test program.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testsupport {

inline void writeTestMovie(std::filesystem::path const& file, double lengthSeconds)
{
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(std::uint8_t(v >> shift));
    };
    auto type = [&](char const* t) { out.insert(out.end(), t, t + 4); };
    put32(8 + 16);
    type("mdat");
    out.resize(out.size() + 16, 0x55);
    put32(8 + 8 + 100);
    type("moov");
    put32(8 + 100);
    type("mvhd");
    for (std::uint32_t word : { 0u, 0u, 0u, 600u, std::uint32_t(lengthSeconds * 600 + 0.5) })
        put32(word);
    out.resize(out.size() + 80, 0);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<char const*>(out.data()), std::streamsize(out.size()));
}

} // namespace testsupport
