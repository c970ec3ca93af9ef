// Console output on standard output, and error lines on standard error. On a terminal the
// text is flushed at once and the cursor moves with escape sequences; redirected, the text
// keeps its order and no escape sequence is ever written. A line feed is written as "\n";
// the terminal itself turns it into carriage return and line feed. A write that fails
// (a full disk, a device that takes nothing) is remembered, so that the end of the
// process can say so instead of reporting success.
//
// While the window shows the text screen, everything the console writes also goes into
// that screen (text_screen.h), cursor placements too, also when standard output is
// redirected. Drawing into a screensaver's window, the console is quiet: nothing at all
// goes to standard output.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/native/text_screen.h"
#include "platform/platform_internal.h"

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kExitOutputFailed = 1;

int outputError = 0;  // the errno of the first failed write to standard output
bool quiet = false;
bool textScreenOn = false;
TextScreen textScreen;
// The last lines said on standard error, for a window that shows them when nobody can
// read standard error (consoleShowErrorsOnTextScreen).
constexpr std::size_t kKeptErrorLines = 12;
std::vector<std::string> errorLines;

void keepErrorLine(std::string line) {
    if (!textScreenOn || quiet) return;
    if (errorLines.size() == kKeptErrorLines) errorLines.erase(errorLines.begin());
    errorLines.push_back(std::move(line));
}

void noteOutput(int result) {
    if (result < 0 && errno == EPIPE) standardOutputBroken();
    if (result < 0 && outputError == 0) outputError = errno != 0 ? errno : EIO;
}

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

// Whether standard output is a pipe or socket that nobody reads any more: a failed write
// outside this file left only the stream's error flag.
bool readerGone() {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    return poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
}

}  // namespace

void consoleFlush() {
    noteOutput(std::fflush(stdout) == EOF ? -1 : 0);
}

void platformFlushOutput() {
    consoleFlush();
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

void consoleUseTextScreen() {
    textScreenOn = true;
}

const TextScreen* consoleTextScreen() {
    return textScreenOn ? &textScreen : nullptr;
}

void consoleSetQuiet() {
    quiet = true;
}

void consoleClearScreen() {
    textScreenClear(textScreen);
    if (quiet || !consoleIsTerminal()) return;
    noteOutput(std::fputs("\x1b[2J\x1b[H", stdout));
    consoleFlush();
}

int consoleFinishOutput(int status) {
    consoleFlush();
    if (outputError == 0 && !std::ferror(stdout)) return status;
    if (outputError == 0 && readerGone()) standardOutputBroken();
    if (outputError != 0) {
        platformReportError("cannot write to standard output: %s", std::strerror(outputError));
    } else {  // the error flag of a write outside this file, whose reason is gone
        platformReportError("cannot write to standard output");
    }
    return status == 0 ? kExitOutputFailed : status;
}

namespace {

// Appends the formatted text to text (a trial's collected console).
void appendFormatted(std::string& text, const char* format, va_list arguments) {
    va_list counting;
    va_copy(counting, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length <= 0) return;
    const std::size_t start = text.size();
    text.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, arguments);
    text.resize(start + static_cast<std::size_t>(length));
}

}  // namespace

void platformPrint(const char* format, ...) {
    va_list arguments;
    if (PlatformTrial* trial = activeTrial()) {
        if (trial->discardOutput) return;
        va_start(arguments, format);
        appendFormatted(trial->standardOutput, format, arguments);
        va_end(arguments);
        return;
    }
    if (quiet) return;
    if (textScreenOn) {
        std::string text;
        va_start(arguments, format);
        appendFormatted(text, format, arguments);
        va_end(arguments);
        textScreenWrite(textScreen, text.data(), text.size());
    }
    va_start(arguments, format);
    noteOutput(std::vfprintf(stdout, format, arguments));
    va_end(arguments);
    if (consoleIsTerminal()) consoleFlush();
}

void platformReportError(const char* format, ...) {
    if (PlatformTrial* trial = activeTrial()) {
        trial->standardError += "smokedots: ";
        va_list arguments;
        va_start(arguments, format);
        appendFormatted(trial->standardError, format, arguments);
        va_end(arguments);
        trial->standardError += '\n';
        return;
    }
    std::fflush(stdout);
    std::string line = "smokedots: ";
    va_list arguments;
    va_start(arguments, format);
    appendFormatted(line, format, arguments);
    va_end(arguments);
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    keepErrorLine(std::move(line));
}

void consoleShowErrorsOnTextScreen() {
    if (!textScreenOn || errorLines.empty()) return;
    if (textScreen.column != 0) textScreenWrite(textScreen, "\n", 1);
    for (std::string& line : errorLines) {
        // The screen holds code page 437: bytes outside ASCII (of UTF-8 names) as '?'.
        for (char& byte : line) {
            if (static_cast<unsigned char>(byte) >= 0x80) byte = '?';
        }
        line += '\n';
        textScreenWrite(textScreen, line.data(), line.size());
    }
    errorLines.clear();
}

void platformSetCursor(int column, int row) {
    if (activeTrial() != nullptr) return;
    if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
    if (quiet) return;
    textScreenSetCursor(textScreen, column, row);
    if (!consoleIsTerminal()) return;
    noteOutput(std::printf("\x1b[%d;%dH", row, column));
    consoleFlush();
}
