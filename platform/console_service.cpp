// Console output on standard output, and error lines on standard error, for the Linux and
// the Windows builds alike; how a terminal or console is told apart, cleared and has its
// cursor placed, and how an error line reaches it, is in each build's console.cpp
// (console_service.h). A write that fails (a full disk, a device that takes nothing) is
// remembered, so that the end of the process can say so instead of reporting success.
//
// While the window shows the text screen, everything the console writes also goes into
// that screen (text_screen.h), cursor placements too, also when standard output is
// redirected. Drawing into a screensaver's window, the console is quiet: nothing at all
// goes to standard output.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console_service.h"
#include "platform/platform_internal.h"
#include "platform/text_screen/text_screen.h"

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

}  // namespace

void consoleNoteOutput(int result) {
    if (result < 0 && errno == EPIPE) standardOutputBroken();
    if (result < 0 && outputError == 0) outputError = errno != 0 ? errno : EIO;
}

void consoleFlush() {
    if (!consoleHasStandardOutput()) return;
    consoleNoteOutput(std::fflush(stdout) == EOF ? -1 : 0);
}

void platformFlushOutput() {
    consoleFlush();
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
    consoleTerminalClearScreen();
}

int consoleFinishOutput(int status) {
    consoleFlush();
    if (outputError == 0 && !std::ferror(stdout)) return status;
    if (outputError == 0 && consoleReaderGone()) standardOutputBroken();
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
    if (!consoleHasStandardOutput()) return;
    va_start(arguments, format);
    consoleNoteOutput(std::vfprintf(stdout, format, arguments));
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
    consoleWriteErrorLine(line);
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
    consoleTerminalSetCursor(column, row);
}
