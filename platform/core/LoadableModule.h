#pragma once
// core::loadModuleEntry: the entry point of one of the process's own loadable modules (the parts that
// bring large libraries the start does not need: the web engine, the sound output). A module is found
// by its file name beside the executable (the app's folder), or, for the other programs of a build
// tree (tests, tools), in the "app" folder beside one of the executable's parent folders; never at a
// path from the environment, so a build tree can be moved whole. A module stays loaded for the life of
// the process, so what it made may live as long as its owner wants. Any thread.

#include "core/Result.h"

#include <string>

namespace core {

// Where the module file `fileName` is: beside the executable, else in <parent>/app of the nearest
// parent folder of the executable that has it; the path beside the executable when it is nowhere
// (loading it then names that path in its error).
std::string modulePath(std::string const& fileName);

// The address of `symbol` in the module at `path`, loaded on the first call; or why there is none (the
// module is missing, is not a module, or lacks the symbol).
Result<void*> loadModuleEntry(std::string const& path, char const* symbol);

// The same, as the function type `Entry`.
template<typename Entry>
Result<Entry> loadModuleEntryAs(std::string const& path, char const* symbol)
{
    auto entry = loadModuleEntry(path, symbol);
    if (!entry)
        return Error { entry.error() };
    return reinterpret_cast<Entry>(*entry);
}

} // namespace core
