// The keyboard on Windows: keys typed in the console (through the C runtime's _kbhit and
// _getch, as on DOS: an extended key such as an arrow comes as two codes, 0 or 0xE0 and
// then the key's scan code, and one key press takes both) and keys pressed in the window
// both count. This is the top of the platform's services: it asks the video side for the
// window's input and the frame count, and ends the process when a console event or the
// window's close button comes before the show.
#include <windows.h>

#include <conio.h>

#include "platform/platform_internal.h"

namespace {

constexpr int kWaitIntervalMs = 10;
// The window's close button at the start prompt ends the program as the console closed
// (the terminal hanging up) would there: the window is then the program's console.
constexpr int kExitStatusClosedAtPrompt = 128 + 1;

// The scan codes after 0 or 0xE0 of the arrows the authoring keys use.
constexpr int kScanRightArrow = 0x4d;
constexpr int kScanLeftArrow = 0x4b;

DisplayInput windowInput;

void collectWindowInput() {
    if (videoWindowActive()) videoPollWindow(windowInput);
}

// Consumes the oldest key press of the window and says which key it was.
PlatformKey takeWindowKey() {
    --windowInput.keysPressed;
    if (windowInput.keysQueued == 0) return PlatformKey::other;
    const PlatformKey key = windowInput.keys[0];
    --windowInput.keysQueued;
    for (int i = 0; i < windowInput.keysQueued; ++i) windowInput.keys[i] = windowInput.keys[i + 1];
    return key;
}

bool windowKeyOrClose() {
    return windowInput.keysPressed > 0 || windowInput.closeRequested;
}

bool consoleKeyWaiting() {
    return terminalInputIsTerminal() && _kbhit() != 0;
}

// Takes one whole key press from the console: both codes of an extended key.
PlatformKey takeConsoleKey() {
    const int code = _getch();
    if (code == 0 || code == 0xe0) {
        const int scan = _getch();
        if (scan == kScanRightArrow) return PlatformKey::rightArrow;
        if (scan == kScanLeftArrow) return PlatformKey::leftArrow;
        return PlatformKey::other;
    }
    switch (code) {
        case ' ':
            return PlatformKey::space;
        case 'r':
        case 'R':
            return PlatformKey::letterR;
        case 's':
        case 'S':
            return PlatformKey::letterS;
        case 'q':
        case 'Q':
            return PlatformKey::letterQ;
        case ',':
            return PlatformKey::comma;
        case '.':
            return PlatformKey::period;
        case 0x1b:
            return PlatformKey::escape;
        default:
            return PlatformKey::other;
    }
}

// Waits for one key press from the console or the window; returns early for a close
// request or a console event.
void readAnyKey(bool fromConsole) {
    while (platformEndingSignal() == 0) {
        collectWindowInput();
        if (windowInput.keysPressed > 0) {
            takeWindowKey();
            return;
        }
        if (windowInput.closeRequested) return;
        if (fromConsole && consoleKeyWaiting()) {
            takeConsoleKey();
            return;
        }
        Sleep(kWaitIntervalMs);
    }
}

}  // namespace

void keyboardAwaitLastKey() {
    // The key that ended the show was left waiting; the report waits for the next one,
    // which the title names, as nothing else says how this window goes away.
    platformSetTitle(platformActiveOptions().windowTitle + " (press any key to close)");
    collectWindowInput();
    windowInput.keysPressed = 0;
    windowInput.keysQueued = 0;
    while (platformEndingSignal() == 0) {
        collectWindowInput();
        if (windowInput.keysPressed > 0) {
            takeWindowKey();
            return;
        }
        if (windowInput.closeRequested || !videoWindowActive()) return;
        Sleep(kWaitIntervalMs);
    }
}

bool platformKeyWaiting() {
    if (!platformStarted()) return true;  // nothing attached yet: nothing keeps a loop going
    if (platformEndingSignal() != 0) return true;
    const std::int64_t limit = platformActiveOptions().frameLimit;
    if (limit >= 0 && videoFramesPresented() >= static_cast<std::uint64_t>(limit)) return true;
    collectWindowInput();
    if (windowKeyOrClose()) return true;
    return consoleKeyWaiting();
}

void platformReadKey() {
    if (!platformStarted()) return;
    videoShowTextScreen();  // the prompt in the window
    // A show whose standard input is not a console starts at once, as nobody can press
    // the start key there. Once the show runs, the window's keys are read.
    if (!terminalInputIsTerminal()) {
        if (videoInGraphicsMode() && videoWindowActive()) readAnyKey(false);
        return;
    }
    consoleFlush();
    readAnyKey(true);
    // A console event before the show has begun (while the start key is awaited) ends the
    // program right there: there is no show to end and nothing to report. The window's
    // close button does the same.
    if (terminalModeForShow()) return;
    if (platformEndingSignal() != 0) platformExit(platformNormalExitStatus());
    if (windowInput.closeRequested) platformExit(kExitStatusClosedAtPrompt);
}

bool platformEndRequested() {
    if (!platformStarted()) return true;
    if (platformEndingSignal() != 0) return true;
    const std::int64_t limit = platformActiveOptions().frameLimit;
    if (limit >= 0 && videoFramesPresented() >= static_cast<std::uint64_t>(limit)) return true;
    collectWindowInput();
    return windowInput.closeRequested;
}

PlatformKey platformTakeKey() {
    if (!platformStarted()) return PlatformKey::none;
    collectWindowInput();
    if (windowInput.keysPressed > 0) return takeWindowKey();
    if (!consoleKeyWaiting()) return PlatformKey::none;
    return takeConsoleKey();
}
