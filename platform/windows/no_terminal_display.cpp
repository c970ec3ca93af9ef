// The terminal display of a Windows build, which offers none: it never opens
// (video_service.h: videoTerminalDisplayUnavailable), so the rest is never reached.
#include "platform/display/display.h"

bool terminalDisplayOpen(const PlatformOptions&) {
    return false;
}

void terminalDisplayClose() {}

void terminalDisplayWaitUntil(std::int64_t) {}

void terminalDisplayPresent(const std::uint8_t*, const ColourTable&) {}

void terminalDisplaySetTitle(const char*) {}

void terminalDisplayInvalidate() {}
