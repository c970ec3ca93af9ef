// Console output on standard output, and error lines on standard error. On a terminal the
// text is flushed at once and the cursor moves with escape sequences; redirected, the text
// keeps its order and no escape sequence is ever written. A line feed is written as "\n";
// the terminal itself turns it into carriage return and line feed.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "platform/platform_internal.h"

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
bool quiet = false;

}  // namespace

bool consoleIsTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

void consoleClearScreen() {
    if (!consoleIsTerminal()) return;
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
}

void platformSetConsoleQuiet(bool beQuiet) {
    quiet = beQuiet;
}

void platformPrint(const char* format, ...) {
    if (quiet) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    if (consoleIsTerminal()) std::fflush(stdout);
}

void platformReportError(const char* format, ...) {
    std::fflush(stdout);
    std::fputs("smokedots: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void platformSetCursor(int column, int row) {
    if (quiet || column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
    if (!consoleIsTerminal()) return;
    std::printf("\x1b[%d;%dH", row, column);
    std::fflush(stdout);
}
