// Modules of the program: DLLs beside it that hold what only some runs need, loaded by
// their full path (never searched for along PATH). Each exports one C function that
// returns a table of its functions.
#include <windows.h>

#include <string>

#include "platform/platform_internal.h"
#include "platform/windows/wide_path.h"

// Loaded once and never unloaded: a module's libraries may keep threads and handlers.
const void* platformLoadModule(const char* file, const char* entry, std::string& error) {
    const std::string folder = platformModuleFolder();
    if (folder.empty()) {
        error = std::string("the program cannot find its own folder to load ") + file;
        return nullptr;
    }
    const std::string path = folder + "\\" + file;
    // The DLLs it needs come from its own folder and the system's, not the current one.
    HMODULE module =
        LoadLibraryExW(widePath(path).c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) {
        error = path + ": cannot be loaded (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    using Entry = const void* (*)();
    const auto function =
        reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, entry)));
    const void* table = function != nullptr ? function() : nullptr;
    if (table == nullptr) {
        error = path + " has no " + entry;
        return nullptr;
    }
    return table;
}
