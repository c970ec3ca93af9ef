// Video modes, video memory, the colour table and presentation in a web page. Every
// presented frame goes to the page's canvas, is counted, and is held to the show's pace by
// an absolute deadline. The wait for the deadline is where the show yields to the browser
// (Asyncify's sleep), so the frame loop stays a plain loop; a show that runs unpaced, or
// behind its pace, still yields at least every kLongestRunMs so the page never freezes.
// Frames before the start frame (the page's seek) are computed unpaced and unseen, as on
// the command line; after a shown frame the page's player may hold the show (paused).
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
std::uint64_t framesShownInGraphics = 0;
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

bool frameIsShown(std::uint64_t frame) {
    return static_cast<std::int64_t>(frame) >= platformActiveOptions().startFrame;
}

// Paused: the module sleeps until the page releases it (play, step, a key, another run);
// the pace starts afresh after, so the frames after a pause do not hurry to catch up.
void waitWhileHeld() {
    if (smokedots_frame_held() == 0) return;
    do smokedots_wait_for_release();
    while (smokedots_frame_held() != 0);
    pacing = FramePacing{};
    lastYieldNs = monotonicNowNs();
}

}  // namespace

void platformSetVideoMode(int mode) {
    if (activeTrial() != nullptr) return;  // a trial leaves the screen as it is
    const bool wasGraphics = videoMode == kVideoModeGraphics;
    const bool isGraphics = mode == kVideoModeGraphics;
    const bool changed = mode != videoMode;
    // A show that left graphics mode without a frame on the canvas (0 frames) leaves the
    // screen as it stood, in its colours, as the native screenshot does.
    if (wasGraphics && framesShownInGraphics == 0) browserDisplayShow(videoMemory, colourTable);
    videoMode = mode;
    videoMemoryClear();
    // As on the terminal, a switch to the mode already set keeps the text on the screen.
    if (changed) consoleClearScreen();
    if (isGraphics && !wasGraphics) {
        pacing = FramePacing{};
        lastYieldNs = monotonicNowNs();
        framesShownInGraphics = 0;
        smokedots_graphics_mode(1);
    }
    // The canvas keeps the last frame after the show, for the page's picture download.
    if (wasGraphics && !isGraphics) smokedots_graphics_mode(0);
}

// A page has no authoring keys: the pace and the frames' being shown never change there.
void platformSetPaceScale(double) {}
void platformSetFramesUnseen(bool) {}

void platformPresentVideo() {
    const bool shown = frameIsShown(framesPresented);
    const int framesPerSecond = shown ? platformActiveOptions().framesPerSecond : 0;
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
    if (nowNs - lastYieldNs >= kLongestRunMs * kNanosecondsPerMillisecond) {
        if (!shown) {
            smokedots_seek_progress(static_cast<double>(framesPresented),
                                    static_cast<double>(platformActiveOptions().startFrame));
        }
        yieldToBrowser(0);
    }
    const bool onCanvas = shown && videoMode == kVideoModeGraphics;
    if (onCanvas) {
        browserDisplayPresent(videoMemory, colourTable, framesPresented);
        ++framesShownInGraphics;
    }
    ++framesPresented;
    if (onCanvas) waitWhileHeld();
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

// The page is the authoring tool: nothing waits idle, no title changes and the screen is
// saved by the page's own download, not written here.
void platformIdle(int) {}
void platformSetTitle(const std::string&) {}
void platformRefreshDisplay() {}

bool platformSaveScreen(const char*, std::string& error) {
    error = "a web page writes no files";
    return false;
}
