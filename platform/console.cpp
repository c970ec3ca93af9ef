// Console output on standard output, and error lines on standard error. On a terminal the
// text is flushed at once and the cursor moves with escape sequences; redirected, the text
// keeps its order and no escape sequence is ever written. A line feed is written as "\n";
// the terminal itself turns it into carriage return and line feed.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/platform_internal.h"

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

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
        va_start(arguments, format);
        appendFormatted(trial->standardOutput, format, arguments);
        va_end(arguments);
        return;
    }
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    if (consoleIsTerminal()) std::fflush(stdout);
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
    std::fputs("smokedots: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void platformSetCursor(int column, int row) {
    if (activeTrial() != nullptr) return;
    if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
    if (!consoleIsTerminal()) return;
    std::printf("\x1b[%d;%dH", row, column);
    std::fflush(stdout);
}
