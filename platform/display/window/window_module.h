// The window back end as a module of its own (libsmokedots-window.so), so that SDL2 and
// everything it pulls in (audio, Wayland, D-Bus ...) is loaded only when a window is asked
// for. The module exports one C function that hands over a table of the window functions
// of display.h; window_loader.cpp opens the module, checks the table and forwards to it.
// To add a window function: declare it in display.h, add one line to the list below and
// one forwarder to window_loader.cpp.
#pragma once

#include <cstddef>

#include "platform/display/display.h"

#define SMOKEDOTS_WINDOW_FUNCTIONS(FUNCTION) \
    FUNCTION(windowOpen)                     \
    FUNCTION(windowOpenError)                \
    FUNCTION(windowClose)                    \
    FUNCTION(windowPresent)                  \
    FUNCTION(windowShowText)                 \
    FUNCTION(windowEventDescriptor)          \
    FUNCTION(windowPoll)                     \
    FUNCTION(windowFailure)                  \
    FUNCTION(windowSetTitle)

// The records passed to the module, by size: a module built from other headers than the
// program's is refused rather than called with records of another layout.
struct WindowModuleLayout {
    std::size_t platformOptions = sizeof(PlatformOptions);
    std::size_t colourTable = sizeof(ColourTable);
    std::size_t displayInput = sizeof(DisplayInput);
    std::size_t windowHooks = sizeof(WindowHooks);
    std::size_t functions = 0;  // the size of WindowFunctions
};

struct WindowFunctions {
    WindowModuleLayout layout;
#define SMOKEDOTS_WINDOW_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    SMOKEDOTS_WINDOW_FUNCTIONS(SMOKEDOTS_WINDOW_FUNCTION_POINTER)
#undef SMOKEDOTS_WINDOW_FUNCTION_POINTER
};

inline constexpr char kWindowModuleFile[] = "libsmokedots-window.so";
inline constexpr char kWindowModuleEntry[] = "smokedotsWindowFunctions";
