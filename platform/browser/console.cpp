// Console output in a web page: the text goes to the page's 80 x 25 text screen, which
// places it at the cursor as the PC's screen did (a line feed is carriage return and line
// feed there), and the cursor is placed on that screen. Error lines go to the page, which
// shows them on the text screen and at their line in the editor. A script that prints a
// great deal lets the page breathe while it does. During a trial (the scene checker's
// rehearsal) the text is collected in the trial's record instead.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/browser/host.h"
#include "platform/platform_internal.h"

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

std::string formatted(const char* format, va_list arguments) {
    va_list counting;
    va_copy(counting, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

bool consoleIsTerminal() {
    return true;
}

// The page shows the console's text itself: no terminal, no colour sequences.
bool platformErrorIsTerminal() {
    return false;
}

bool platformErrorWantsColour() {
    return false;
}

void consoleClearScreen() {
    smokedots_console_clear();
}

void platformPrint(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    if (PlatformTrial* trial = activeTrial()) {
        if (!trial->discardOutput) trial->standardOutput += text;
        return;
    }
    smokedots_console_write(text.data(), text.size());
    browserYieldWhenDue();
}

void platformFlushOutput() {
    std::fflush(stdout);  // the page's console text goes through platformPrint, never stdio
}

void platformReportError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    if (PlatformTrial* trial = activeTrial()) {
        trial->standardError += "smokedots: " + text + "\n";
        return;
    }
    smokedots_report_error(text.c_str());
}

void platformSetCursor(int column, int row) {
    if (activeTrial() != nullptr) return;
    if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
    smokedots_console_cursor(column, row);
}
