// The window functions of display.h for the program itself: they load the window module
// (libsmokedots-window.so, which links SDL2) the first time a window is asked for, and
// forward to it. A show without a window never loads SDL2 or the libraries behind it.
// When the module cannot be loaded, windowOpen fails with the reason, and the caller falls
// back as it does for any window that cannot be opened. Tests link window_display.cpp
// itself instead of this file.
#include <dlfcn.h>

#include <string>

#include "platform/display/window_module.h"
#include "platform/platform_internal.h"

namespace {

const WindowFunctions* module = nullptr;
bool loadTried = false;
std::string loadError;

bool sameLayout(const WindowModuleLayout& theirs) {
    WindowModuleLayout ours;
    ours.functions = sizeof(WindowFunctions);
    return theirs.platformOptions == ours.platformOptions &&
           theirs.colourTable == ours.colourTable && theirs.displayInput == ours.displayInput &&
           theirs.functions == ours.functions;
}

// Loaded once and never unloaded: SDL keeps threads and handlers of its own.
const WindowFunctions* loadModule() {
    if (loadTried) return module;
    loadTried = true;
    const std::string folder = platformModuleFolder();
    if (folder.empty()) {
        loadError = "the program cannot find its own folder to load the window module";
        return nullptr;
    }
    const std::string path = folder + "/" + kWindowModuleFile;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        loadError = "cannot load the window module: " +
                    std::string(reason != nullptr ? reason : path.c_str());
        return nullptr;
    }
    const auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(handle, kWindowModuleEntry));
    const WindowFunctions* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr || !sameLayout(table->layout)) {
        loadError = path + " does not belong to this build of smokedots";
        return nullptr;
    }
    module = table;
    return module;
}

}  // namespace

bool windowOpen(const PlatformOptions& options) {
    const WindowFunctions* window = loadModule();
    return window != nullptr && window->windowOpen(options);
}

const char* windowOpenError() {
    return module != nullptr ? module->windowOpenError() : loadError.c_str();
}

void windowClose() {
    if (module != nullptr) module->windowClose();
}

void windowPresent(const std::uint8_t* video, const ColourTable& colours) {
    if (module != nullptr) module->windowPresent(video, colours);
}

void windowPoll(DisplayInput& input) {
    if (module != nullptr) module->windowPoll(input);
}
