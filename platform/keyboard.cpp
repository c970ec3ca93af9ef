// The keyboard: keys typed in the terminal and keys pressed in the window both count.
// The terminal is in raw mode (no line editing, no echo; Ctrl+C still a signal) only while
// a key is awaited or the show runs, and is put back with TCSANOW so that a key that is
// waiting stays waiting for whoever reads the terminal next.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/key_sequence.h"
#include "platform/platform_internal.h"

namespace {

constexpr int kLoneEscapeWaitMs = 30;
constexpr int kWindowPollIntervalMs = 10;
constexpr std::size_t kInputCapacity = 64;

bool stdinIsTerminal = false;
termios savedTerminal{};
volatile sig_atomic_t savedTerminalValid = 0;
volatile sig_atomic_t rawModeApplied = 0;
bool rawForShow = false;

// Bytes read from the terminal that belong to keys not consumed yet.
std::uint8_t pendingBytes[kInputCapacity];
std::size_t pendingCount = 0;

DisplayInput windowInput;

void applyRawMode() {
    if (!stdinIsTerminal || savedTerminalValid == 0 || rawModeApplied != 0) return;
    termios raw = savedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawModeApplied = 1;
}

// Ctrl+Z: the shell gets its terminal back as it was while the show is stopped, and the
// raw mode returns when the show is continued.
void onStop(int) {
    const int savedErrno = errno;
    const bool wasRaw = rawModeApplied != 0;
    keyboardRestoreTerminal();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    if (wasRaw) applyRawMode();
    errno = savedErrno;
}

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

enum class InputResult { bytes, nothing, ended };

// Waits up to timeoutMs (-1: for ever) for terminal input and appends what came. Nothing
// comes on a timeout or a signal; the input has ended when the terminal is gone.
InputResult readMoreInput(int timeoutMs) {
    if (pendingCount == kInputCapacity) return InputResult::nothing;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, timeoutMs) <= 0) return InputResult::nothing;
    const ssize_t got =
        read(STDIN_FILENO, pendingBytes + pendingCount, kInputCapacity - pendingCount);
    if (got > 0) {
        pendingCount += static_cast<std::size_t>(got);
        return InputResult::bytes;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return InputResult::nothing;
    return InputResult::ended;
}

void dropPendingBytes(std::size_t count) {
    std::memmove(pendingBytes, pendingBytes + count, pendingCount - count);
    pendingCount -= count;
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

        if (pendingCount > 0) {
            KeyScan scan = scanKey(pendingBytes, pendingCount);
            // The rest of an escape sequence comes at once; a lone Escape has no rest.
            while (!scan.complete && readMoreInput(kLoneEscapeWaitMs) == InputResult::bytes) {
                scan = scanKey(pendingBytes, pendingCount);
            }
            dropPendingBytes(scan.complete || pendingCount < kInputCapacity ? scan.length
                                                                            : pendingCount);
            return;
        }
        const int timeoutMs = videoWindowActive() ? kWindowPollIntervalMs : -1;
        if (readMoreInput(timeoutMs) == InputResult::ended) return;  // no key will ever come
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

void keyboardStart() {
    stdinIsTerminal = isatty(STDIN_FILENO) == 1;
    if (stdinIsTerminal && tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
        savedTerminalValid = 1;
        struct sigaction action {};
        action.sa_handler = onStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTSTP, &action, nullptr);
    }
}

void keyboardShowBegins() {
    rawForShow = true;
    applyRawMode();
}

void keyboardShowEnds() {
    rawForShow = false;
    keyboardRestoreTerminal();
}

// Only async-signal-safe calls: the signal handlers use it too.
void keyboardRestoreTerminal() {
    if (rawModeApplied == 0 || savedTerminalValid == 0) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    rawModeApplied = 0;
}

bool platformKeyWaiting() {
    if (!platformStarted()) return true;  // nothing attached yet: nothing keeps a loop going
    if (platformEndingSignal() != 0) return true;
    const std::int64_t limit = platformActiveOptions().frameLimit;
    if (limit >= 0 && videoFramesPresented() >= static_cast<std::uint64_t>(limit)) return true;
    collectWindowInput();
    if (windowKeyOrClose()) return true;
    if (!stdinIsTerminal) return false;
    if (pendingCount > 0) return true;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && input.revents != 0;
}

void platformReadKey() {
    if (!platformStarted()) return;
    // Whoever reads a redirected standard output (a pager, "| tee") sees the prompt
    // before the wait, not only when the show begins.
    if (stdinIsTerminal || videoWindowActive()) consoleFlush();
    if (stdinIsTerminal) {
        applyRawMode();
        readTerminalKey();
        if (!rawForShow) keyboardRestoreTerminal();
    } else if (videoWindowActive()) {
        readWindowKey();
    }
    // A signal before the show has begun (while the start key is awaited) ends the program
    // right there, with the terminal as it was: there is no show to end and nothing to
    // report.
    if (!rawForShow && platformEndingSignal() != 0) platformExit(platformNormalExitStatus());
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
    if (!stdinIsTerminal) return PlatformKey::none;
    if (pendingCount == 0 && readMoreInput(0) != InputResult::bytes) return PlatformKey::none;
    KeyScan scan = scanKey(pendingBytes, pendingCount);
    while (!scan.complete && readMoreInput(kLoneEscapeWaitMs) == InputResult::bytes) {
        scan = scanKey(pendingBytes, pendingCount);
    }
    const std::size_t length =
        scan.complete || pendingCount < kInputCapacity ? scan.length : pendingCount;
    const PlatformKey key = identifyKey(pendingBytes, length);
    dropPendingBytes(length);
    return key;
}
