// The terminal display.
#include "platform/display_backends.h"

// Every open is refused, so video.cpp goes on without a display.
bool terminalDisplayOpen(const PlatformOptions&) {
    return false;
}
void terminalDisplayClose() {}
void terminalDisplayPresent(const std::uint8_t*, const ColourTable&) {}
