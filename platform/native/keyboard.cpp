// The keyboard: keys typed in the terminal and keys pressed in the window both count.
// The terminal is in raw mode (terminal_mode.cpp) only while a key is awaited or the show
// runs, and is put back with TCSANOW so that a key that is waiting stays waiting for
// whoever reads the terminal next. This is the top of the platform's services: it asks the
// video side for the window's input and the frame count, and ends the process when a
// signal or the window's close button comes before the show.
//
// Waits for a key sleep until the terminal or the window's connection has something to
// read, so that a program waiting at the prompt costs nothing between keys.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/native/key_sequence.h"
#include "platform/platform_internal.h"

namespace {

constexpr int kLoneEscapeWaitMs = 30;
constexpr int kWindowPollIntervalMs = 10;  // a window without a descriptor to wait on
// The longest sleep between looks at the window: events that Xlib read from the connection
// along with a reply leave nothing to wake the wait, and the idle cursor must still hide.
constexpr int kWindowWaitMs = 500;
// The window's close button at the start prompt ends the program as the terminal hanging up
// would there: the window is then the program's terminal.
constexpr int kExitStatusClosedAtPrompt = 128 + SIGHUP;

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

// Takes one whole key from the terminal, waiting for it; returns early for a window key,
// a close request or a signal.
void readTerminalKey() {
    for (;;) {
        if (platformEndingSignal() != 0) return;
        collectWindowInput();
        if (windowInput.keysPressed > 0) {
            takeWindowKey();
            return;
        }
        if (windowInput.closeRequested) return;

        if (terminalPendingCount() > 0) {
            KeyScan scan = scanKey(terminalPendingBytes(), terminalPendingCount());
            // The rest of an escape sequence comes at once; a lone Escape has no rest.
            while (!scan.complete &&
                   terminalReadInput(kLoneEscapeWaitMs) == TerminalInputResult::bytes) {
                scan = scanKey(terminalPendingBytes(), terminalPendingCount());
            }
            const bool full = terminalPendingCount() == kTerminalInputCapacity;
            terminalDropPendingBytes(scan.complete || !full ? scan.length : terminalPendingCount());
            return;
        }
        const int windowEvents = videoWindowEventDescriptor();
        const int timeoutMs = !videoWindowActive() ? -1
                              : windowEvents >= 0  ? kWindowWaitMs
                                                   : kWindowPollIntervalMs;
        if (terminalReadInput(timeoutMs, windowEvents) == TerminalInputResult::ended) {
            return;  // no key ever
        }
    }
}

// Without a terminal, only the window can deliver a key.
void readWindowKey() {
    while (platformEndingSignal() == 0) {
        collectWindowInput();
        if (windowInput.keysPressed > 0) {
            takeWindowKey();
            return;
        }
        if (windowInput.closeRequested) return;
        poll(nullptr, 0, kWindowPollIntervalMs);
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
        const int windowEvents = videoWindowEventDescriptor();
        pollfd events{windowEvents, POLLIN, 0};
        if (windowEvents >= 0) {
            poll(&events, 1, kWindowWaitMs);
        } else {
            poll(nullptr, 0, kWindowPollIntervalMs);
        }
    }
}

bool platformKeyWaiting() {
    if (!platformStarted()) return true;  // nothing attached yet: nothing keeps a loop going
    if (platformEndingSignal() != 0) return true;
    const std::int64_t limit = platformActiveOptions().frameLimit;
    if (limit >= 0 && videoFramesPresented() >= static_cast<std::uint64_t>(limit)) return true;
    collectWindowInput();
    if (windowKeyOrClose()) return true;
    // A screensaver's show takes no key: it runs until it is told to end.
    if (!terminalInputIsTerminal() || videoDrawsIntoForeignWindow()) return false;
    // While a reply to the display's queries may still come, input is taken as it arrives
    // so that the reply is dropped, not taken for a key.
    if (terminalRepliesAwaited()) terminalReadInput(0);
    if (terminalPendingCount() > 0) return true;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && input.revents != 0;
}

void platformReadKey() {
    if (!platformStarted()) return;
    videoShowTextScreen();  // the prompt in the window
    // A screensaver's show starts at once; so does a show whose standard input is not a
    // terminal, where nobody can press the start key. Once the show runs, the window's
    // keys are read.
    if (videoDrawsIntoForeignWindow()) return;
    if (!terminalInputIsTerminal()) {
        if (videoInGraphicsMode() && videoWindowActive()) readWindowKey();
        return;
    }
    // Whoever reads a redirected standard output (a pager, "| tee") sees the prompt
    // before the wait, not only when the show begins.
    consoleFlush();
    terminalModeRaw();
    readTerminalKey();
    if (!terminalModeForShow()) terminalModeRestore();
    // A signal before the show has begun (while the start key is awaited) ends the program
    // right there, with the terminal as it was: there is no show to end and nothing to
    // report. The window's close button does the same.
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
    if (!terminalInputIsTerminal()) return PlatformKey::none;
    if (terminalRepliesAwaited()) terminalReadInput(0);  // a late reply is not a key
    if (terminalPendingCount() == 0 && terminalReadInput(0) != TerminalInputResult::bytes) {
        return PlatformKey::none;
    }
    if (terminalPendingCount() == 0) return PlatformKey::none;  // only a reply came
    KeyScan scan = scanKey(terminalPendingBytes(), terminalPendingCount());
    while (!scan.complete && terminalReadInput(kLoneEscapeWaitMs) == TerminalInputResult::bytes) {
        scan = scanKey(terminalPendingBytes(), terminalPendingCount());
    }
    const bool full = terminalPendingCount() == kTerminalInputCapacity;
    const std::size_t length = scan.complete || !full ? scan.length : terminalPendingCount();
    const PlatformKey key = identifyKey(terminalPendingBytes(), length);
    terminalDropPendingBytes(length);
    return key;
}
