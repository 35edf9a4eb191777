#include "core/LoadableModule.h"

#include <dlfcn.h>

namespace core {

Result<void*> loadModuleEntry(std::string const& path, char const* symbol)
{
    // Its own symbols stay its own (RTLD_LOCAL), and everything resolves now rather than at a first
    // call in the middle of play.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        char const* reason = dlerror();
        return Error { reason ? reason : path + ": not loaded" };
    }
    void* entry = dlsym(module, symbol);
    if (!entry) {
        dlclose(module);
        return Error { path + " has no entry point " + symbol };
    }
    return entry;
}

} // namespace core
