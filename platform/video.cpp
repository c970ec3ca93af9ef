// Video modes, video memory, the colour table and presentation. The display back end is
// chosen when graphics mode begins: the window, the terminal, or none (video memory only).
// Every presented frame goes to that back end and to the recorder, is counted, and is held
// to the show's pace by an absolute deadline, without relying on the display's refresh.
#include <time.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/colour.h"
#include "platform/frame_pacing.h"
#include "platform/platform_internal.h"

namespace {

constexpr std::size_t kVideoBytes = 64000;

std::uint8_t videoMemory[kVideoBytes];
ColourTable colourTable;
int videoMode = kVideoModeText;

enum class ActiveDisplay { none, window, terminal };
ActiveDisplay activeDisplay = ActiveDisplay::none;
bool recording = false;
bool displayFailed = false;  // the window ended the show by a failure: exit status 1

// The options of platformStart; until then no display and no pacing.
PlatformOptions activeOptions = [] {
    PlatformOptions options;
    options.display = DisplayKind::none;
    options.framesPerSecond = 0;
    return options;
}();
bool started = false;

FramePacing pacing;
std::uint64_t framesPresented = 0;

std::int64_t monotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleepUntil(std::int64_t deadlineNs) {
    timespec deadline{static_cast<time_t>(deadlineNs / 1'000'000'000),
                      static_cast<long>(deadlineNs % 1'000'000'000)};
    // A signal cuts the wait short; the show then ends at its next key test.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

void openTerminalDisplayOrNone(const PlatformOptions& options) {
    activeDisplay = terminalDisplayOpen(options) ? ActiveDisplay::terminal : ActiveDisplay::none;
}

void openDisplay(const PlatformOptions& options) {
    switch (options.display) {
        case DisplayKind::none:
            activeDisplay = ActiveDisplay::none;
            return;
        case DisplayKind::terminal:
            if (!consoleIsTerminal()) {
                platformReportError(
                    "the terminal display needs standard output to be a terminal; "
                    "running without a display");
                activeDisplay = ActiveDisplay::none;
                return;
            }
            openTerminalDisplayOrNone(options);
            if (activeDisplay == ActiveDisplay::none) {
                platformReportError(
                    "the terminal display cannot be opened; running without a display");
            }
            return;
        case DisplayKind::window:
            WindowHooks hooks;
            hooks.restoreTerminal = terminalModeRestore;
            if (windowOpen(options, hooks)) {
                activeDisplay = ActiveDisplay::window;
                return;
            }
            if (consoleIsTerminal()) openTerminalDisplayOrNone(options);
            platformReportError("no window can be opened (%s); %s", windowOpenError(),
                                activeDisplay == ActiveDisplay::terminal
                                    ? "showing it in the terminal instead"
                                    : "running without a display");
            return;
    }
}

void closeDisplay() {
    if (activeDisplay == ActiveDisplay::window) {
        windowClose();
        displayFailed = windowFailure() != nullptr;
    }
    if (activeDisplay == ActiveDisplay::terminal) terminalDisplayClose();
    activeDisplay = ActiveDisplay::none;
}

void enterGraphics() {
    const PlatformOptions& options = activeOptions;
    // Raw before the display opens: the terminal display reads the terminal's answers to
    // its queries.
    terminalModeShowBegins();
    if (started) {
        // The recorder says itself why it cannot record (the output files were checked
        // before the show, so only a change since then gets here), before a display covers
        // the terminal; the show goes on without it and its status becomes 1.
        recording = !options.recordPath.empty() && recorderOpen(options);
        openDisplay(options);
    }
    pacing = FramePacing{};
}

// Video memory still holds the last frame here: the screenshot is taken from it. The
// display closes first, so that what the captures say is not drawn over, and so that the
// window is gone while the recording's last frames are encoded.
void leaveGraphics() {
    const PlatformOptions& options = activeOptions;
    closeDisplay();
    screenshotTake(options, videoMemory, colourTable);
    if (recording) recorderClose(colourTable);
    recording = false;
    terminalModeShowEnds();
    // Said once the terminal is back, before the report.
    if (displayFailed) platformReportError("%s; the show has ended", windowFailure());
}

}  // namespace

void platformSetVideoMode(int mode) {
    if (activeTrial() != nullptr) return;  // a trial leaves the screen as it is
    // What the console holds goes out before the screen changes, also when redirected.
    consoleFlush();
    const bool wasGraphics = videoMode == kVideoModeGraphics;
    const bool isGraphics = mode == kVideoModeGraphics;
    if (wasGraphics && !isGraphics) leaveGraphics();
    // Every switch clears the screen. The terminal is cleared only when the mode really
    // changes, so that a switch to text mode while still in it keeps the console's text,
    // such as an error line just written for the user.
    const bool changed = mode != videoMode;
    videoMode = mode;
    std::memset(videoMemory, 0, sizeof videoMemory);
    if (changed) consoleClearScreen();
    if (isGraphics && !wasGraphics) enterGraphics();
}

std::uint8_t* platformVideoMemory() {
    return videoMemory;
}

void platformWriteColour(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue) {
    colourTable.red[index] = red & 63;
    colourTable.green[index] = green & 63;
    colourTable.blue[index] = blue & 63;
}

const ColourTable& platformColourTable() {
    return colourTable;
}

void platformPresentVideo() {
    const int framesPerSecond = activeOptions.framesPerSecond;
    if (framesPerSecond > 0) {
        const std::int64_t nowNs = monotonicNowNs();
        const std::int64_t deadlineNs = nextFrameDeadlineNs(pacing, nowNs, framesPerSecond);
        if (deadlineNs > nowNs) {
            if (activeDisplay == ActiveDisplay::terminal) {
                terminalDisplayWaitUntil(deadlineNs);
            } else {
                sleepUntil(deadlineNs);
            }
        }
    }
    if (videoMode == kVideoModeGraphics) {
        if (activeDisplay == ActiveDisplay::window) windowPresent(videoMemory, colourTable);
        if (activeDisplay == ActiveDisplay::terminal) {
            terminalDisplayPresent(videoMemory, colourTable);
        }
        if (recording) recorderAddFrame(videoMemory, colourTable);
    }
    ++framesPresented;
}

void videoStart(const PlatformOptions& options) {
    activeOptions = options;
    started = true;
}

std::uint64_t videoFramesPresented() {
    return framesPresented;
}

bool videoDisplayFailed() {
    return displayFailed;
}

bool videoWindowActive() {
    return activeDisplay == ActiveDisplay::window;
}

void videoPollWindow(DisplayInput& input) {
    if (activeDisplay == ActiveDisplay::window) windowPoll(input);
}

void videoShutdown() {
    if (videoMode == kVideoModeGraphics) {
        leaveGraphics();
        videoMode = kVideoModeText;
    }
}
