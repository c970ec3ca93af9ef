// The Linux build's own side of the console (console_service.h); the rest is shared with
// the Windows build in console_service.cpp. On a terminal the text is flushed at once and
// the cursor moves with escape sequences; redirected, the text keeps its order and no
// escape sequence is ever written. A line feed is written as "\n"; the terminal itself
// turns it into carriage return and line feed.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_service.h"
#include "platform/platform_internal.h"

namespace {

// A terminal that stops reading (a stopped terminal program, Ctrl+S, a stalled link) must
// not hold the program for ever: while standard output is a terminal, it is written in
// small pieces, each after waiting at most kTerminalWaitMs for room. After such a wait the
// rest of the output is dropped, with one line on standard error; a signal that asks the
// program to end during a wait ends the wait at once.
constexpr int kTerminalWaitMs = 500;
constexpr std::size_t kTerminalPieceBytes = 512;
bool terminalDropping = false;

std::int64_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The line that says the output was dropped, written only if standard error takes it now
// (it is often the same terminal).
void sayDropped() {
    static const char line[] =
        "smokedots: the terminal stopped taking output; the rest of it was dropped\n";
    pollfd error{STDERR_FILENO, POLLOUT, 0};
    if (poll(&error, 1, 0) == 1 && (error.revents & POLLOUT) != 0) {
        const ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
        (void)ignored;
    }
}

ssize_t writeToTerminal(void*, const char* data, std::size_t size) {
    if (terminalDropping) return static_cast<ssize_t>(size);
    const int signalBefore = platformEndingSignal();
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t deadline = nowMs() + kTerminalWaitMs;
        pollfd output{STDOUT_FILENO, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            const std::int64_t left = deadline - nowMs();
            ready = poll(&output, 1, static_cast<int>(left > 0 ? left : 0));
            if (ready >= 0 || errno != EINTR) break;
            if (platformEndingSignal() != signalBefore) break;  // asked to end: no more waiting
        }
        if (ready <= 0) {
            terminalDropping = true;
            sayDropped();
            return static_cast<ssize_t>(size);
        }
        const std::size_t piece = std::min(size - done, kTerminalPieceBytes);
        const ssize_t written = write(STDOUT_FILENO, data + done, piece);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

// Whether standard output is a pipe or socket that nobody reads any more: a failed write
// outside this file left only the stream's error flag.
bool consoleReaderGone() {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    return poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
}

void consoleStart() {
    if (!consoleIsTerminal()) return;
    static bool started = false;
    if (started) return;
    started = true;
    std::fflush(stdout);
    cookie_io_functions_t functions{};
    functions.write = writeToTerminal;
    if (FILE* bounded = fopencookie(nullptr, "w", functions); bounded != nullptr) {
        std::setvbuf(bounded, nullptr, _IOFBF, BUFSIZ);
        stdout = bounded;
    }
}

bool consoleIsTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

bool platformErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool platformErrorWantsColour() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    if (noColour != nullptr && noColour[0] != '\0') return false;
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
    return platformErrorIsTerminal();
}

bool consoleHasStandardOutput() {
    return true;
}

void consoleTerminalClearScreen() {
    consoleNoteOutput(std::fputs("\x1b[2J\x1b[H", stdout));
    consoleFlush();
}

void consoleTerminalSetCursor(int column, int row) {
    consoleNoteOutput(std::printf("\x1b[%d;%dH", row, column));
    consoleFlush();
}

void consoleWriteErrorLine(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
