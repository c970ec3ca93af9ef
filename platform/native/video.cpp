// What the Linux build's video service does its own way (video_service.h); the rest is
// shared with the Windows build in video_service.cpp. The terminal display is offered here,
// another program's window is an X window (--window-id, --root, XSCREENSAVER_WINDOW), and
// the pace is kept by sleeping to an absolute deadline.
#include <time.h>

#include <cstdio>
#include <string>

#include "platform/text_screen/console_font.h"
#include "platform/video_service.h"

// The distribution's VGA font.
std::string videoDefaultFontPath() {
    return kDefaultConsoleFont;
}

void videoCheckForeignWindow(const PlatformOptions&) {}  // X has both kinds

std::string videoForeignWindowName(const PlatformOptions& options) {
    char window[32] = "root";
    if (options.foreignWindow != 0) {
        std::snprintf(window, sizeof window, "0x%lx", options.foreignWindow);
    }
    return std::string("X window ") + window;
}

// A screensaver's window here is another program's (XSCREENSAVER_WINDOW): the show's own
// window is always a person's.
bool videoWindowIsScreensaver(const PlatformOptions&) {
    return false;
}

const char* videoTerminalDisplayUnavailable() {
    return nullptr;
}

void videoSleepUntil(std::int64_t deadlineNs) {
    timespec deadline{static_cast<time_t>(deadlineNs / 1'000'000'000),
                      static_cast<long>(deadlineNs % 1'000'000'000)};
    // A signal cuts the wait short; the show then ends at its next key test.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

void videoShowBegins() {}

void videoShowEnds() {}
