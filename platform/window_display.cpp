// The window display (SDL2).
#include "platform/display_backends.h"

// Every open is refused, so video.cpp tries the terminal or no display.
bool windowOpen(const PlatformOptions&) {
    return false;
}
void windowClose() {}
void windowPresent(const std::uint8_t*, const ColourTable&) {}
void windowPoll(DisplayInput&) {}
