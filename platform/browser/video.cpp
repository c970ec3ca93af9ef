// Video modes, video memory, the colour table and presentation in a web page. Every
// presented frame goes to the page's canvas, is counted, and is held to the show's pace by
// an absolute deadline. The wait for the deadline is where the show yields to the browser
// (Asyncify's sleep), so the frame loop stays a plain loop; a show that runs unpaced, or
// behind its pace, still yields at least every kLongestRunMs so the page never freezes.
#include <emscripten.h>
#include <time.h>

#include "platform/browser/host.h"
#include "platform/colour.h"
#include "platform/display/display.h"
#include "platform/frame_pacing.h"
#include "platform/platform_internal.h"

namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t kLongestRunMs = 50;

// Video memory and the colours are shared with the other build (video_memory.cpp).
std::uint8_t* const videoMemory = platformVideoMemory();
const ColourTable& colourTable = platformColourTable();
int videoMode = kVideoModeText;

FramePacing pacing;
std::uint64_t framesPresented = 0;
std::int64_t lastYieldNs = 0;

std::int64_t monotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void yieldToBrowser(std::int64_t milliseconds) {
    emscripten_sleep(static_cast<unsigned>(milliseconds));
    lastYieldNs = monotonicNowNs();
}

}  // namespace

void platformSetVideoMode(int mode) {
    if (activeTrial() != nullptr) return;  // a trial leaves the screen as it is
    const bool wasGraphics = videoMode == kVideoModeGraphics;
    const bool isGraphics = mode == kVideoModeGraphics;
    const bool changed = mode != videoMode;
    videoMode = mode;
    videoMemoryClear();
    // As on the terminal, a switch to the mode already set keeps the text on the screen.
    if (changed) consoleClearScreen();
    if (isGraphics && !wasGraphics) {
        pacing = FramePacing{};
        lastYieldNs = monotonicNowNs();
        smokedots_graphics_mode(1);
    }
    // The canvas keeps the last frame after the show, for the page's picture download.
    if (wasGraphics && !isGraphics) smokedots_graphics_mode(0);
}

void platformPresentVideo() {
    // Frames before the start frame are only computed: no pace, no display.
    const PlatformOptions& options = platformActiveOptions();
    const bool shown = static_cast<std::int64_t>(framesPresented) >= options.startFrame;
    const int framesPerSecond = shown ? options.framesPerSecond : 0;
    std::int64_t nowNs = monotonicNowNs();
    if (framesPerSecond > 0) {
        const std::int64_t deadlineNs = nextFrameDeadlineNs(pacing, nowNs, framesPerSecond);
        if (deadlineNs > nowNs) {
            // Whole milliseconds, rounded up: a frame may show a little late, never early,
            // and the next deadline is counted from the anchor, so nothing accumulates.
            yieldToBrowser((deadlineNs - nowNs + kNanosecondsPerMillisecond - 1) /
                           kNanosecondsPerMillisecond);
            nowNs = lastYieldNs;
        }
    }
    if (nowNs - lastYieldNs >= kLongestRunMs * kNanosecondsPerMillisecond) yieldToBrowser(0);
    if (videoMode == kVideoModeGraphics && shown) browserDisplayPresent(videoMemory, colourTable);
    ++framesPresented;
}

void browserYieldWhenDue() {
    if (monotonicNowNs() - lastYieldNs >= kLongestRunMs * kNanosecondsPerMillisecond) {
        yieldToBrowser(0);
    }
}

std::uint64_t videoFramesPresented() {
    return framesPresented;
}

// The page writes no files: its screenshot is the canvas's own download, and the page never
// sets a screenshot or recording path, so there is nothing to check.
bool platformCheckOutputFiles(const PlatformOptions&, const char*) {
    return true;
}
