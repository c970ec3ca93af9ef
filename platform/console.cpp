// Console output on standard output, and error lines on standard error.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

namespace {

bool consoleIsTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

}  // namespace

void platformPrint(const char* format, ...) {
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
}

void platformSetCursor(int column, int row) {
    if (column < 1 || column > 80 || row < 1 || row > 25) return;
    if (consoleIsTerminal()) std::printf("\x1b[%d;%dH", row, column), std::fflush(stdout);
}
