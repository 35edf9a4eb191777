#pragma once
// core::loadModuleEntry: the entry point of one of the process's own loadable modules (the parts that
// bring large libraries the start does not need: the web engine, the sound output). The path is the
// one the build gives the module, never one from outside. A module stays loaded for the life of the
// process, so what it made may live as long as its owner wants. Any thread.

#include "core/Result.h"

#include <string>

namespace core {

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
