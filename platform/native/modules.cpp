// Modules of the program: shared objects installed with it that hold what only some runs
// need (the window and the libraries behind it), so that a run without it never loads
// them. Each module exports one C function that returns a table of its functions.
#include <dlfcn.h>

#include <string>

#include "platform/platform_internal.h"

// Loaded once and never unloaded: a module's libraries may keep threads and handlers.
const void* platformLoadModule(const char* file, const char* entry, std::string& error) {
    const std::string folder = platformModuleFolder();
    if (folder.empty()) {
        error = std::string("the program cannot find its own folder to load ") + file;
        return nullptr;
    }
    const std::string path = folder + "/" + file;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
        return nullptr;
    }
    using Entry = const void* (*)();
    const auto function = reinterpret_cast<Entry>(dlsym(handle, entry));
    const void* table = function != nullptr ? function() : nullptr;
    if (table == nullptr) {
        error = path + " has no " + entry;
        return nullptr;
    }
    return table;
}
