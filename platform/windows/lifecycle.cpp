// Start and end of the process on Windows, and the console's control events that end a
// show the way a key does. Windows has no signals to send to a program: Ctrl+C and
// Ctrl+Break in its console, the console window closed, and the user logging off or the
// machine shutting down come as control events (SetConsoleCtrlHandler) on a thread of
// their own. They are given the numbers and statuses of their Linux counterparts:
// Ctrl+C and Ctrl+Break as SIGINT (status 130), the console closed as the terminal hanging
// up, SIGHUP (129), logging off and shutting down as SIGTERM (143).
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fuzz_hooks.h"
#include "platform/platform_internal.h"
#include "platform/windows/wide_path.h"

namespace {

PlatformOptions activeOptions = platformOptionsBeforeStart();
bool started = false;

// The numbers of the Linux signals that the console's events stand for.
constexpr int kSignalHangUp = 1;
constexpr int kSignalInterrupt = 2;
constexpr int kSignalPipe = 13;
constexpr int kSignalTerminate = 15;

volatile LONG endingSignal = 0;

constexpr int kExitStatusSignalBase = 128;
constexpr int kExitStatusWriteFailed = 1;

// A first event asks the show to end like a key, so that the report is still printed on
// the ordinary path. A second Ctrl+C means the show did not notice or the user will not
// wait: the process ends at once with its status. Windows ends a process whose console is
// closed, or whose session ends, a few seconds after the event however the handler
// answers, so the handler then waits for the show's own end, which comes first.
BOOL WINAPI onConsoleEvent(DWORD event) {
    int number = 0;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            number = kSignalInterrupt;
            break;
        case CTRL_CLOSE_EVENT:
            number = kSignalHangUp;
            break;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            number = kSignalTerminate;
            break;
        default:
            return FALSE;
    }
    if (InterlockedCompareExchange(&endingSignal, number, 0) != 0) {
        if (number == kSignalInterrupt) {
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), kExitStatusSignalBase + number);
        }
    }
    if (number != kSignalInterrupt) Sleep(INFINITE);
    return TRUE;
}

#ifdef SMOKEDOTS_FUZZ_HOOKS
PlatformExitTrap exitTrap = nullptr;
#endif

void restoreAtExit() {
    videoShutdown();
}

// The arguments taken again from the wide command line, kept for the whole run.
std::vector<std::string> utf8Arguments;
std::vector<char*> utf8ArgumentPointers;

}  // namespace

void platformUtf8Arguments(int& count, char**& arguments) {
    int wideCount = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    if (wide == nullptr) return;
    // Only when both readings agree on the words: otherwise the C runtime's stand.
    if (wideCount == count) {
        utf8Arguments.clear();
        for (int i = 0; i < wideCount; ++i) utf8Arguments.push_back(utf8Text(wide[i]));
        utf8ArgumentPointers.clear();
        for (std::string& argument : utf8Arguments) utf8ArgumentPointers.push_back(argument.data());
        utf8ArgumentPointers.push_back(nullptr);
        arguments = utf8ArgumentPointers.data();
    }
    LocalFree(wide);
}

void standardOutputBroken() {
    // The output is lost anyway, so the show does not go on writing into nothing: the
    // program ends with the status a Linux shell sees for SIGPIPE.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kExitStatusSignalBase + kSignalPipe);
    std::_Exit(kExitStatusSignalBase + kSignalPipe);
}

const PlatformOptions& platformActiveOptions() {
    return activeOptions;
}

bool platformStarted() {
    return started;
}

int platformEndingSignal() {
    return static_cast<int>(endingSignal);
}

void platformStart(const PlatformOptions& options) {
    activeOptions = options;
    videoStart(options);
    if (!started) {
        started = true;
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
        consoleStart();
        std::atexit(restoreAtExit);
        terminalModeStart(options.scriptFromStandardInput);
        (void)platformReadTicks();  // the tick counter counts from the program's start
    }
}

void platformExit(int status) {
    // A trial ends here without touching the display or the console: the trap jumps back.
    if (PlatformTrial* trial = activeTrial(); trial != nullptr && trial->exitTrap != nullptr) {
        trial->exitTrap(status);
    }
    consoleFlush();
    // Started without a console (from Explorer), an error before the show would be lost
    // with standard error: the window shows it until a key or the close button, and the
    // status stays.
    const bool holdsError = videoHoldsError(status);
    if (holdsError) consoleShowErrorsOnTextScreen();
    videoShowTextScreen();  // the report (or the last text) in the window
    if (videoHoldsReport()) {
        keyboardAwaitLastKey();
        if (endingSignal != 0 && status == 0) status = kExitStatusSignalBase + endingSignal;
    } else if (holdsError) {
        keyboardAwaitLastKey();
    }
    videoShutdown();
    terminalModeRestore();
    status = consoleFinishOutput(status);
    std::fflush(stderr);
#ifdef SMOKEDOTS_FUZZ_HOOKS
    if (exitTrap != nullptr) exitTrap(status);
#endif
    std::_Exit(status);
}

#ifdef SMOKEDOTS_FUZZ_HOOKS
void platformSetExitTrap(PlatformExitTrap trap) {
    exitTrap = trap;
}
#endif

int platformNormalExitStatus() {
    const int number = platformEndingSignal();
    if (number != 0) return kExitStatusSignalBase + number;
    if (videoDisplayFailed()) return 1;  // the window was lost
    return captureFailed() ? kExitStatusWriteFailed : 0;
}
