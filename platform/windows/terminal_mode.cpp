// The console on standard input. Keys are read one by one with _getch, which neither echoes
// nor waits for a line whatever the console's mode, so no mode is switched: the console
// stays as it was found, and Ctrl+C stays the control event that lifecycle.cpp handles.
// What is kept here is whether standard input is a console at all, and whether the show
// (between the switch to graphics and back) is running.
#include <windows.h>

#include <io.h>

#include <cstdio>

#include "platform/platform_internal.h"

namespace {

bool inputIsConsole = false;
bool showRunning = false;

}  // namespace

void terminalModeStart(bool scriptFromStandardInput) {
    DWORD mode = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    inputIsConsole = !scriptFromStandardInput && input != nullptr &&
                     input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
}

bool terminalInputIsTerminal() {
    return inputIsConsole;
}

void terminalModeRaw() {}

void terminalModeRestore() {}

void terminalModeShowBegins() {
    showRunning = true;
}

void terminalModeShowEnds() {
    showRunning = false;
}

bool terminalModeForShow() {
    return showRunning;
}

void terminalModeSuspend() {}

void terminalModeResume() {}
