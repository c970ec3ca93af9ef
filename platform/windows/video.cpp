// What the Windows build's video service does its own way (video_service.h); the rest is
// shared with the Linux build in video_service.cpp. The display back end is the window or
// none: the terminal display is not offered on Windows. Given another program's window by
// its handle (--window-id, the screensaver's preview), the show draws into it from the
// start; Windows has no root window to draw on (--root). The pace is kept on the
// performance counter, with the system timer at 1 ms while the show runs.
#include <windows.h>

#include <timeapi.h>

#include <cstdio>
#include <string>

#include "platform/platform_internal.h"
#include "platform/tick_clock.h"
#include "platform/video_service.h"

namespace {

constexpr int kExitForeignWindowFailed = 1;
// The VGA font of the text screen, shipped beside smokedots.exe.
constexpr char kWindowsConsoleFontFile[] = "Uni2-VGA16.psf.gz";

bool fineTimer = false;  // the system timer at 1 ms while the show runs

}  // namespace

std::string videoDefaultFontPath() {
    return platformProgramFolder() + "\\" + kWindowsConsoleFontFile;
}

// A screensaver's preview that nobody can see must not run on unseen.
void videoCheckForeignWindow(const PlatformOptions& options) {
    if (options.rootWindow && options.foreignWindow == 0) {
        platformReportError("--root is not available on Windows: it has no root window to draw on");
        platformExit(kExitForeignWindowFailed);
    }
}

std::string videoForeignWindowName(const PlatformOptions& options) {
    char window[32];
    std::snprintf(window, sizeof window, "window 0x%lx", options.foreignWindow);
    return window;
}

bool videoWindowIsScreensaver(const PlatformOptions& options) {
    return options.endsOnMouse;
}

const char* videoTerminalDisplayUnavailable() {
    return "the terminal display is not available on Windows; running without a display";
}

// Sleep's granularity is the system timer's: 15.6 ms unless a program asks for 1 ms
// (timeBeginPeriod), as the show does while it runs; the last stretch before the deadline
// is spent yielding instead.
void videoSleepUntil(std::int64_t deadlineNs) {
    constexpr std::int64_t kSpinNs = 2'000'000;
    for (;;) {
        const std::int64_t leftNs = deadlineNs - tickClockMonotonicNs();
        if (leftNs <= 0) return;
        if (platformEndingSignal() != 0) return;  // the show ends at its next key test
        if (leftNs > kSpinNs) {
            Sleep(static_cast<DWORD>((leftNs - kSpinNs) / 1'000'000));
        } else {
            Sleep(0);
        }
    }
}

void videoShowBegins() {
    if (!fineTimer) fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void videoShowEnds() {
    if (fineTimer) timeEndPeriod(1);
    fineTimer = false;
}
