#pragma once
// shell::UnbackedFolders: keeps two libraries under the window off folders that cannot back the files
// they map. The media framework's code compiler (ORC, which converts the movie's pictures) puts the
// code it compiles in a file it makes in $XDG_RUNTIME_DIR, else $HOME, else $TMPDIR, else /tmp (the
// first where it can make and map one); the GL driver (Mesa) keeps its shader cache index in a file in
// $MESA_SHADER_CACHE_DIR, else $XDG_CACHE_HOME/mesa_shader_cache, else ~/.cache/mesa_shader_cache.
// Both give the file its size without allocating its blocks and then write through a mapping: on a
// full disk the first write kills the process (SIGBUS). A bare X session has no $XDG_RUNTIME_DIR (a
// memory file system that has room), so the compiler's file lands on the user's disk.
//
// Where the folder a library would use cannot back its file, the library is told to do without: the
// compiler runs the portable code it carries instead (ORC_CODE=backup,emulate), and the shader cache
// is off (MESA_SHADER_CACHE_DISABLE=true), each with one system log line. What the user set in the
// environment for either is kept.
//
// apply() changes the environment: main calls it first, before any thread runs.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct UnbackedFolders {
    // What a library's file in a folder would be.
    enum class Backing {
        Backed,   // made, mapped and its blocks allocated
        Unbacked, // made and mapped, but its blocks cannot be allocated (a full disk)
        Unusable, // no such file can be made or mapped there: the library goes on to its next folder
    };
    enum class Mapping {
        ReadWrite,  // the shader cache: its folder is made when missing, so the nearest existing one is judged
        Executable, // the compiled code: a folder that is missing or mounted without execution is passed over
    };

    // Makes an unnamed file of `bytes` in `folder`, maps it as `mapping` and allocates its blocks, then
    // lets go of it.
    static Backing backing(std::filesystem::path const& folder, std::size_t bytes, Mapping mapping);

    struct Setting {
        std::string name;
        std::string value;
        std::string why; // the log line
    };
    using Environment = std::function<std::optional<std::string>(char const* name)>;
    using Probe = std::function<Backing(std::filesystem::path const& folder, std::size_t bytes, Mapping mapping)>;
    // The environment settings that keep the libraries off unbacked folders, for `environment` (empty
    // values count as unset) with folders judged by `probe`.
    static std::vector<Setting> settingsFor(Environment const& environment, Probe const& probe);

    // Makes settingsFor(the process's environment, backing()) and logs why.
    static void apply();
};

} // namespace shell
