// The window functions of display.h for the program itself: they load the window module
// (libsmokedots-window.so, which links SDL2) the first time a window is asked for, and
// forward to it. A show without a window never loads SDL2 or the libraries behind it.
// When the module cannot be loaded, windowOpen fails with the reason, and the caller falls
// back as it does for any window that cannot be opened. Tests link window_display.cpp
// itself instead of this file.
#include <string>

#include "platform/display/window/window_module.h"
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

const WindowFunctions* loadModule() {
    if (loadTried) return module;
    loadTried = true;
    std::string error;
    const auto* table = static_cast<const WindowFunctions*>(
        platformLoadModule(kWindowModuleFile, kWindowModuleEntry, error));
    if (table == nullptr) {
        loadError = "cannot load the window module: " + error;
        return nullptr;
    }
    if (!sameLayout(table->layout)) {
        loadError = std::string(kWindowModuleFile) + " does not belong to this build of smokedots";
        return nullptr;
    }
    module = table;
    return module;
}

}  // namespace

bool windowOpen(const PlatformOptions& options, const WindowHooks& hooks) {
    const WindowFunctions* window = loadModule();
    return window != nullptr && window->windowOpen(options, hooks);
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

void windowShowText(const std::uint32_t* pixels) {
    if (module != nullptr) module->windowShowText(pixels);
}

int windowEventDescriptor() {
    return module != nullptr ? module->windowEventDescriptor() : -1;
}

void windowPoll(DisplayInput& input) {
    if (module != nullptr) module->windowPoll(input);
}

const char* windowFailure() {
    return module != nullptr ? module->windowFailure() : nullptr;
}

void windowSetTitle(const char* title) {
    if (module != nullptr) module->windowSetTitle(title);
}
