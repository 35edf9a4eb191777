/*
 * Finds a module file relative to the running executable and opens it with dlopen to fetch one
 * symbol; modulePath gives the path that loadModuleEntry is then handed. On success the dlopen
 * handle is never closed, so the module stays loaded, and neither function keeps state between
 * calls.
 */
#include "core/LoadableModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace core {

std::string modulePath(std::string const& fileName)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // /proc/self/exe is Linux's link to the running executable; when it cannot be read, the bare
    // file name is returned and dlopen searches for it by its own rules.
    fs::path const folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || folder.empty())
        return fileName;
    if (fs::exists(folder / fileName, error))
        return folder / fileName;
    // Walks upward from the executable's parent folder: for an executable in /b/tools it checks
    // /b/app/name, then /app/name.
    for (fs::path current = folder.parent_path(); !current.empty(); current = current.parent_path()) {
        if (fs::exists(current / "app" / fileName, error))
            return current / "app" / fileName;
        // The root is its own parent, so without this check the loop would test "/" for ever.
        if (current == current.parent_path())
            break;
    }
    return folder / fileName;
}

Result<void*> loadModuleEntry(std::string const& path, char const* symbol)
{
    // Its own symbols stay its own (RTLD_LOCAL), and everything resolves now rather than at a first
    // call in the middle of play.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        char const* reason = dlerror();
        // dlerror already carries the path and the reason; a message is built only when it gives
        // none.
        return Error { reason ? reason : path + ": not loaded" };
    }
    void* entry = dlsym(module, symbol);
    if (!entry) {
        // Drops the reference this dlopen took, so a lookup that fails does not pin the module.
        dlclose(module);
        return Error { path + " has no entry point " + symbol };
    }
    return entry;
}

} // namespace core
