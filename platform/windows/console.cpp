// Console output on standard output, and error lines on standard error, through the C
// runtime's streams in text mode: a line feed goes out as the carriage return and line
// feed that a Windows console (and a DOS one before it) expects, also into a file or a
// pipe. On a console the text is flushed at once and the cursor is placed and the screen
// cleared through the console's own calls; redirected, the text keeps its order and
// nothing else is written. A write that fails (a full disk, a closed pipe) is remembered,
// so that the end of the process can say so instead of reporting success.
//
// While the window shows the text screen, everything the console writes also goes into
// that screen (text_screen.h), cursor placements too, also when standard output is
// redirected.
#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/text_screen/text_screen.h"
#include "platform/windows/wide_path.h"

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kExitOutputFailed = 1;

int outputError = 0;  // the errno of the first failed write to standard output
bool quiet = false;
bool textScreenOn = false;
TextScreen textScreen;
// The last lines said on standard error, for a window that shows them when nobody can
// read standard error (consoleShowErrorsOnTextScreen): the program without a console,
// started from Explorer, has none.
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

bool isConsole(DWORD which) {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(handle, &mode) != 0;
}

// A program started without any standard output (the program without a console, started
// from Explorer or the Start menu, is given none): its text goes to the window's text
// screen only, and writing nowhere is no failure.
bool hasStandardOutput() {
    static const bool has = [] {
        const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }();
    return has;
}

// A pipe whose reader went away, seen from the error flag of a write outside this file.
bool readerGone() {
    return false;  // Windows reports it at the write itself (EPIPE), which noteOutput sees
}

}  // namespace

void consoleFlush() {
    if (!hasStandardOutput()) return;
    noteOutput(std::fflush(stdout) == EOF ? -1 : 0);
}

// A console takes what it is given at once: nothing to bound (the Linux build bounds its
// waits for a terminal that stops reading).
void platformFlushOutput() {
    consoleFlush();
}

void consoleStart() {}

bool consoleIsTerminal() {
    // _isatty would also say so of the NUL device: only a real console counts.
    static const bool terminal = isConsole(STD_OUTPUT_HANDLE);
    return terminal;
}

bool platformErrorIsTerminal() {
    return isConsole(STD_ERROR_HANDLE);
}

bool platformErrorWantsColour() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    if (noColour != nullptr && noColour[0] != '\0') return false;
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
    if (!platformErrorIsTerminal()) return false;
    // Colours are escape sequences, which a console obeys only once asked to.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode) == 0) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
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
    consoleFlush();
    // The whole buffer blanked, as cls does, and the cursor home.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) == 0) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterA(output, ' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(output, info.wAttributes, cells, COORD{0, 0}, &written);
    SetConsoleCursorPosition(output, COORD{0, 0});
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
    if (!hasStandardOutput()) return;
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
    std::string line = "smokedots: ";
    va_list arguments;
    va_start(arguments, format);
    appendFormatted(line, format, arguments);
    va_end(arguments);
    keepErrorLine(line);
    line += '\n';
    std::fflush(stdout);
    if (platformErrorIsTerminal()) {
        // A console shows bytes in its own code page: the UTF-8 line (a path with any
        // characters) goes to it as UTF-16 instead.
        std::fflush(stderr);
        const std::wstring wide = widePath(line);
        DWORD written = 0;
        if (WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide.data(),
                          static_cast<DWORD>(wide.size()), &written, nullptr) != 0) {
            return;
        }
    }
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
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
    consoleFlush();
    // Counted from the top of the console's window, as the 80 x 25 screen's rows were.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) == 0) return;
    SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(column - 1),
                                           static_cast<SHORT>(info.srWindow.Top + row - 1)});
}
