// The window back end of a Windows build that has none: windowOpen says so, and the video
// service falls back to running without a display, with one line saying why, as the Linux
// build does where no window can be opened. The build replaces this file with the SDL2
// window when it has one (windows.cmake: SMOKEDOTS_WINDOWS_WINDOW_SOURCES).
#include "platform/display/display.h"

bool windowOpen(const PlatformOptions&, const WindowHooks&) {
    return false;
}

const char* windowOpenError() {
    return "this Windows build has no window";
}

void windowClose() {}

void windowPresent(const std::uint8_t*, const ColourTable&) {}

void windowShowText(const std::uint32_t*) {}

int windowEventDescriptor() {
    return -1;
}

void windowPoll(DisplayInput&) {}

const char* windowFailure() {
    return nullptr;
}

void windowSetTitle(const char*) {}
