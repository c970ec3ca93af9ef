// Video modes, video memory, the colour table and presentation, for the Linux and the
// Windows builds alike; what differs between them is in their video.cpp (video_service.h).
// The display back end is chosen when graphics mode begins: the window, the terminal
// (Linux only), or none (video memory only). Every presented frame goes to that back end
// and to the recorder, is counted, and is held to the show's pace by an absolute deadline,
// without relying on the display's refresh.
//
// The window is the exception to "chosen when graphics mode begins": it opens at start-up,
// shows the text screen (mode 0x03) before and after the show, and stays open across the
// mode switches until the process ends. Drawing into another program's window (a
// screensaver's), that window is taken at start-up too, and the console is quiet.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colour.h"
#include "platform/frame_pacing.h"
#include "platform/platform_internal.h"
#include "platform/text_screen/console_font.h"
#include "platform/text_screen/text_picture.h"
#include "platform/tick_clock.h"
#include "platform/video_service.h"

namespace {

// Video memory and the colours are shared with the other build (video_memory.cpp).
std::uint8_t* const videoMemory = platformVideoMemory();
const ColourTable& colourTable = platformColourTable();
int videoMode = kVideoModeText;

enum class ActiveDisplay { none, window, terminal };
ActiveDisplay activeDisplay = ActiveDisplay::none;
bool recording = false;
bool displayFailed = false;  // the window ended the show by a failure: exit status 1

// The options of platformStart; until then no display and no pacing.
PlatformOptions activeOptions = platformOptionsBeforeStart();
bool started = false;

FramePacing pacing;
double paceScale = 1.0;     // platformSetPaceScale
bool framesUnseen = false;  // platformSetFramesUnseen
std::uint64_t framesPresented = 0;

// The window opened at start-up (windowFromStart) or why it could not, said when the show
// begins and falls back as it always did.
bool windowStartTried = false;
bool windowFromStart = false;
std::string windowStartError;
bool showBegan = false;  // graphics mode was entered
// Why the show went to the terminal instead of a window, said once the report is out.
std::string terminalFallbackNote;
// The text screen's font and its picture, drawn when the screen changed.
ConsoleFont textFont;
bool textFontLoaded = false;
std::vector<std::uint32_t> textPixels;
std::uint64_t textChangesShown = 0;
bool textShownOnce = false;

constexpr int kExitForeignWindowFailed = 1;

bool drawsIntoForeignWindow() {
    return activeOptions.foreignWindow != 0 || activeOptions.rootWindow;
}

// The font named by SMOKEDOTS_FONT, or the build's own VGA font; without it the window
// still shows the show, and the text only in the terminal or console.
void loadTextFont() {
    const char* chosen = std::getenv("SMOKEDOTS_FONT");
    const std::string ownFont = videoDefaultFontPath();
    const char* path = chosen != nullptr ? chosen : ownFont.c_str();
    std::string error;
    if (path[0] == '\0') {
        error = "SMOKEDOTS_FONT is set but empty";
    } else if (loadConsoleFont(path, textFont, error)) {
        textFontLoaded = true;
        return;
    }
    platformReportError("cannot read the text screen's font %s (%s); the window shows no text",
                        platformQuotedPath(path).c_str(),
                        platformEscapedPath(error.c_str()).c_str());
}

// Shows the text screen in the window when it changed since it was last shown (or always,
// when forced: a mode switch to graphics shows the cleared screen).
void showTextScreen(bool force) {
    const TextScreen* screen = consoleTextScreen();
    if (screen == nullptr || activeDisplay != ActiveDisplay::window) return;
    if (!force && textShownOnce && screen->changes == textChangesShown) return;
    textPixels.resize(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight);
    drawTextPicture(*screen, textFontLoaded ? &textFont : nullptr, textPixels.data());
    windowShowText(textPixels.data());
    textChangesShown = screen->changes;
    textShownOnce = true;
}

// Another program's window that cannot be drawn into ends the program at once: a
// screensaver's show that nobody can see must not run on unseen.
void openForeignWindowAtStart(const PlatformOptions& options) {
    windowStartTried = true;
    WindowHooks hooks;
    hooks.restoreTerminal = terminalModeRestore;
    hooks.endingSignal = platformEndingSignal;
    videoCheckForeignWindow(options);
    if (!windowOpen(options, hooks)) {
        platformReportError("cannot draw into the %s: %s", videoForeignWindowName(options).c_str(),
                            platformEscapedPath(windowOpenError()).c_str());
        platformExit(kExitForeignWindowFailed);
    }
    windowFromStart = true;
    activeDisplay = ActiveDisplay::window;
}

void openWindowAtStart(const PlatformOptions& options) {
    windowStartTried = true;
    WindowHooks hooks;
    hooks.restoreTerminal = terminalModeRestore;
    hooks.endingSignal = platformEndingSignal;
    if (!windowOpen(options, hooks)) {
        windowStartError = windowOpenError();
        // A screensaver that cannot be seen must not run on unseen, waiting for a key that
        // no window can take.
        if (videoWindowIsScreensaver(options)) {
            platformReportError("no window can be opened (%s)",
                                platformEscapedPath(windowStartError.c_str()).c_str());
            platformExit(kExitForeignWindowFailed);
        }
        return;
    }
    windowFromStart = true;
    activeDisplay = ActiveDisplay::window;
    // A screensaver's window stays black until the show: the text screen is for a person
    // who started the program, not for a screen left alone.
    if (videoWindowIsScreensaver(options)) return;
    loadTextFont();
    consoleUseTextScreen();
    showTextScreen(true);
}

// The next of the frames listed for screenshots (options.screenshotFrames, sorted).
std::size_t nextListedScreenshot = 0;

// The screenshot after frame F when F is listed.
void writeListedScreenshot(const PlatformOptions& options) {
    const std::vector<std::int64_t>& frames = options.screenshotFrames;
    while (nextListedScreenshot < frames.size() &&
           static_cast<std::uint64_t>(frames[nextListedScreenshot]) < framesPresented) {
        ++nextListedScreenshot;  // listed frames already behind (options replaced later)
    }
    if (nextListedScreenshot == frames.size() ||
        static_cast<std::uint64_t>(frames[nextListedScreenshot]) != framesPresented) {
        return;
    }
    ++nextListedScreenshot;
    listedScreenshotTake(options, static_cast<std::int64_t>(framesPresented), videoMemory,
                         colourTable);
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
            if (const char* unavailable = videoTerminalDisplayUnavailable()) {
                platformReportError("%s", unavailable);
                activeDisplay = ActiveDisplay::none;
                return;
            }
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
            if (windowFromStart) {
                activeDisplay = ActiveDisplay::window;
                return;
            }
            WindowHooks hooks;
            hooks.restoreTerminal = terminalModeRestore;
            hooks.endingSignal = platformEndingSignal;
            if (!windowStartTried && windowOpen(options, hooks)) {
                activeDisplay = ActiveDisplay::window;
                return;
            }
            if (!windowStartTried) windowStartError = windowOpenError();
            windowStartTried = true;
            activeDisplay = ActiveDisplay::none;
            if (consoleIsTerminal()) openTerminalDisplayOrNone(options);
            // The reasons come from SDL, the loader and the environment: escaped as paths are.
            // Shown in the terminal, the show would cover the line at once and the report's
            // screen would clear it: it is said after the report instead.
            if (activeDisplay == ActiveDisplay::terminal) {
                terminalFallbackNote = "no window can be opened (" +
                                       platformEscapedPath(windowStartError.c_str()) +
                                       "); showing it in the terminal instead";
                return;
            }
            platformReportError("no window can be opened (%s); running without a display",
                                platformEscapedPath(windowStartError.c_str()).c_str());
            return;
    }
}

void closeDisplay() {
    // The window of start-up stays for the text screen, unless it failed.
    if (activeDisplay == ActiveDisplay::window && windowFromStart && windowFailure() == nullptr) {
        return;
    }
    if (activeDisplay == ActiveDisplay::window) {
        windowFromStart = false;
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
    showBegan = true;
    videoShowBegins();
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
    const std::size_t unreached = options.screenshotFrames.size() - nextListedScreenshot;
    if (nextListedScreenshot < options.screenshotFrames.size()) {
        platformReportError("the show ended after %llu frames: no screenshot of frame %lld%s",
                            static_cast<unsigned long long>(framesPresented),
                            static_cast<long long>(options.screenshotFrames[nextListedScreenshot]),
                            unreached > 1 ? " and the later ones" : "");
        nextListedScreenshot = options.screenshotFrames.size();
        captureMarkFailed();  // asked for and not written, as a failed write: status 1
    }
    closeDisplay();
    screenshotTake(options, videoMemory, colourTable);
    if (recording) recorderClose(colourTable);
    recording = false;
    terminalModeShowEnds();
    videoShowEnds();
    // Said once the terminal is back, before the report.
    if (displayFailed) {
        platformReportError("%s; the show has ended", platformEscapedPath(windowFailure()).c_str());
    }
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
    videoMemoryClear();
    if (changed) consoleClearScreen();
    if (changed && isGraphics) showTextScreen(true);  // the window goes black, too
    if (isGraphics && !wasGraphics) enterGraphics();
}

void platformPresentVideo() {
    if (framesUnseen) return;
    const PlatformOptions& options = activeOptions;
    // Frames before the start frame are only computed: no pace, no display, no recording.
    const bool shown = static_cast<std::int64_t>(framesPresented) >= options.startFrame;
    const double framesPerSecond = shown ? options.framesPerSecond * paceScale : 0;
    if (framesPerSecond > 0) {
        const std::int64_t nowNs = tickClockMonotonicNs();
        const std::int64_t deadlineNs = nextFrameDeadlineNs(pacing, nowNs, framesPerSecond);
        if (deadlineNs > nowNs) {
            if (activeDisplay == ActiveDisplay::terminal) {
                terminalDisplayWaitUntil(deadlineNs);
            } else {
                videoSleepUntil(deadlineNs);
            }
        }
    }
    if (videoMode == kVideoModeGraphics && shown) {
        if (activeDisplay == ActiveDisplay::window) windowPresent(videoMemory, colourTable);
        if (activeDisplay == ActiveDisplay::terminal) {
            terminalDisplayPresent(videoMemory, colourTable);
        }
        if (recording) recorderAddFrame(videoMemory, colourTable);
    }
    ++framesPresented;
    if (videoMode == kVideoModeGraphics) writeListedScreenshot(options);
}

void platformIdle(int milliseconds) {
    // The screen does not change while idle: a redraw now and then is enough to repair a
    // window that was uncovered or resized, at a fraction of the cost of the show's pace.
    constexpr std::int64_t kIdleRedrawIntervalNs = 100'000'000;
    static std::int64_t lastRedrawNs = 0;
    const std::int64_t nowNs = tickClockMonotonicNs();
    if (videoMode == kVideoModeGraphics && nowNs - lastRedrawNs >= kIdleRedrawIntervalNs) {
        lastRedrawNs = nowNs;
        if (activeDisplay == ActiveDisplay::window) windowPresent(videoMemory, colourTable);
        if (activeDisplay == ActiveDisplay::terminal) {
            terminalDisplayPresent(videoMemory, colourTable);
        }
    }
    videoSleepUntil(nowNs + static_cast<std::int64_t>(milliseconds) * 1'000'000);
}

void platformSetTitle(const std::string& title) {
    if (activeDisplay == ActiveDisplay::window) windowSetTitle(title.c_str());
    if (activeDisplay == ActiveDisplay::terminal) terminalDisplaySetTitle(title.c_str());
}

void platformSetPaceScale(double scale) {
    if (scale == paceScale || scale <= 0) return;
    paceScale = scale;
    pacing = FramePacing{};  // deadlines counted at the old pace no longer hold
}

void platformSetFramesUnseen(bool unseen) {
    if (framesUnseen && !unseen) pacing = FramePacing{};  // the pace starts from now
    framesUnseen = unseen;
}

void platformRefreshDisplay() {
    if (activeDisplay == ActiveDisplay::terminal) terminalDisplayInvalidate();
}

bool platformSaveScreen(const char* path, std::string& error) {
    return writeScreenshot(path, videoMemory, colourTable, activeOptions.screenshotScale, error);
}

void videoStart(const PlatformOptions& options) {
    activeOptions = options;
    started = true;
    if (options.display != DisplayKind::window || activeTrial() != nullptr) return;
    if (drawsIntoForeignWindow()) {
        consoleSetQuiet();
        if (!windowStartTried) openForeignWindowAtStart(activeOptions);
        return;
    }
    if (!windowStartTried) openWindowAtStart(activeOptions);
}

bool videoInGraphicsMode() {
    return videoMode == kVideoModeGraphics;
}

bool videoDrawsIntoForeignWindow() {
    return drawsIntoForeignWindow();
}

void videoShowTextScreen() {
    if (videoMode == kVideoModeText) showTextScreen(false);
}

int videoWindowEventDescriptor() {
    return activeDisplay == ActiveDisplay::window ? windowEventDescriptor() : -1;
}

bool videoHoldsReport() {
    return activeDisplay == ActiveDisplay::window && windowFromStart && !drawsIntoForeignWindow() &&
           videoMode == kVideoModeText && showBegan && activeOptions.frameLimit < 0 &&
           !terminalInputIsTerminal() && !consoleIsTerminal() && windowFailure() == nullptr;
}

bool videoHoldsError(int status) {
    return status != 0 && activeDisplay == ActiveDisplay::window && windowFromStart &&
           !drawsIntoForeignWindow() && videoMode == kVideoModeText && !showBegan &&
           activeOptions.frameLimit < 0 && !terminalInputIsTerminal() && !consoleIsTerminal() &&
           !platformErrorIsTerminal() && platformEndingSignal() == 0 && windowFailure() == nullptr;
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
    if (!terminalFallbackNote.empty()) {
        // The report's last line has no line feed: the note starts on a line of its own.
        consoleFlush();
        if (consoleIsTerminal() && platformErrorIsTerminal()) std::fputc('\n', stderr);
        platformReportError("%s", terminalFallbackNote.c_str());
        terminalFallbackNote.clear();
    }
    if (activeDisplay == ActiveDisplay::window) {
        windowClose();
        activeDisplay = ActiveDisplay::none;
        windowFromStart = false;
    }
}
