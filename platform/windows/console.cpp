// The Windows build's own side of the console (console_service.h); the rest is shared
// with the Linux build in console_service.cpp. Output goes through the C runtime's streams
// in text mode: a line feed goes out as the carriage return and line feed that a Windows
// console (and a DOS one before it) expects, also into a file or a pipe. On a console the
// text is flushed at once and the cursor is placed and the screen cleared through the
// console's own calls; redirected, the text keeps its order and nothing else is written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_service.h"
#include "platform/platform_internal.h"
#include "platform/windows/wide_path.h"

namespace {

bool isConsole(DWORD which) {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// A program started without any standard output (the program without a console, started
// from Explorer or the Start menu, is given none): its text goes to the window's text
// screen only, and writing nowhere is no failure.
bool consoleHasStandardOutput() {
    static const bool has = [] {
        const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }();
    return has;
}

// A pipe whose reader went away, seen from the error flag of a write outside this file.
bool consoleReaderGone() {
    return false;  // Windows reports it at the write itself (EPIPE), which consoleNoteOutput sees
}

// A console takes what it is given at once: nothing to bound (the Linux build bounds its
// waits for a terminal that stops reading).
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

void consoleTerminalClearScreen() {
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

void consoleTerminalSetCursor(int column, int row) {
    consoleFlush();
    // Counted from the top of the console's window, as the 80 x 25 screen's rows were.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) == 0) return;
    SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(column - 1),
                                           static_cast<SHORT>(info.srWindow.Top + row - 1)});
}

void consoleWriteErrorLine(const std::string& errorLine) {
    std::string line = errorLine + '\n';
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
