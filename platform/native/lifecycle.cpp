// Start and end of the process, and the signals that end a show the way a key does.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/fuzz_hooks.h"
#include "platform/platform_internal.h"

namespace {

PlatformOptions activeOptions = platformOptionsBeforeStart();
bool started = false;

volatile sig_atomic_t endingSignal = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kExitStatusSignalBase = 128;
constexpr int kExitStatusWriteFailed = 1;

// A first signal asks the show to end like a key, so the report is still printed and the
// terminal restored on the ordinary path. A second one, of any of the three kinds, means
// the show did not notice or the user will not wait: the terminal (its mode and, when the
// show is drawn in it, its normal screen and cursor) is put back here and the process
// ends at once, with the status of the second signal.
void onEndingSignal(int number) {
    if (endingSignal != 0) {
        terminalDisplayClose();  // the normal screen and the cursor come back too
        terminalModeRestore();
        _exit(kExitStatusSignalBase + number);
    }
    endingSignal = number;
}

// SIGQUIT (Ctrl+\) ends the program by the signal itself (status 131), with the terminal
// and the screen put back first: the show may have the terminal in raw mode.
void onQuit(int number) {
    terminalDisplayClose();
    terminalModeRestore();
    signal(number, SIG_DFL);
    raise(number);
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int number : kEndingSignals) sigaddset(&action.sa_mask, number);  // never nested
    action.sa_flags = 0;  // no SA_RESTART: a wait for a key wakes up and sees the flag
    for (int number : kEndingSignals) sigaction(number, &action, nullptr);

    // A write into a closed pipe fails with EPIPE where it happens: a recording into a pipe
    // stops and the show goes on; standard output closed ends the program (consoleFlush).
    signal(SIGPIPE, SIG_IGN);
    struct sigaction quit {};
    quit.sa_handler = onQuit;
    sigemptyset(&quit.sa_mask);
    quit.sa_flags = SA_RESETHAND;
    sigaction(SIGQUIT, &quit, nullptr);
}

#ifdef SMOKEDOTS_FUZZ_HOOKS
PlatformExitTrap exitTrap = nullptr;
#endif

void restoreAtExit() {
    videoShutdown();
    terminalModeRestore();
}

}  // namespace

void standardOutputBroken() {
    // The output is lost anyway, so the show does not go on writing into nothing: the
    // program ends as SIGPIPE would (status 128 + 13 to the shell), the terminal put back.
    terminalDisplayClose();
    terminalModeRestore();
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    raise(SIGPIPE);
    _exit(kExitStatusSignalBase + SIGPIPE);
}

const PlatformOptions& platformActiveOptions() {
    return activeOptions;
}

bool platformStarted() {
    return started;
}

int platformEndingSignal() {
    return endingSignal;
}

void platformStart(const PlatformOptions& options) {
    activeOptions = options;
    videoStart(options);
    if (!started) {
        started = true;
        installSignalHandlers();
        consoleStart();
        std::atexit(restoreAtExit);
        terminalModeStart(options.scriptFromStandardInput);
        jobControlStart();
        (void)platformReadTicks();  // the tick counter counts from the program's start
    }
}

void platformExit(int status) {
    // A trial ends here without touching the display or the terminal: the trap jumps back.
    if (PlatformTrial* trial = activeTrial(); trial != nullptr && trial->exitTrap != nullptr) {
        trial->exitTrap(status);
    }
    consoleFlush();
    // Started without a terminal, an error before the show would be lost with standard
    // error: the window shows it until a key or the close button, and the status stays.
    const bool holdsError = videoHoldsError(status);
    if (holdsError) consoleShowErrorsOnTextScreen();
    videoShowTextScreen();  // the report (or the last text) in the window
    if (videoHoldsReport()) {
        keyboardAwaitLastKey();
        if (endingSignal != 0 && status == 0) status = kExitStatusSignalBase + endingSignal;
    } else if (holdsError) {
        keyboardAwaitLastKey();
    }
    // A show drawn into another program's window (a screensaver's hack) that a signal
    // ended ends by that signal, once everything is put back, as the daemon expects of its
    // hacks: it then logs a normal end instead of an exit status.
    const int endBySignal = videoDrawsIntoForeignWindow() && endingSignal != 0 &&
                                    status == kExitStatusSignalBase + endingSignal
                                ? static_cast<int>(endingSignal)
                                : 0;
    videoShutdown();
    terminalModeRestore();
    status = consoleFinishOutput(status);
    std::fflush(stderr);
#ifdef SMOKEDOTS_FUZZ_HOOKS
    if (exitTrap != nullptr) exitTrap(status);
#endif
    if (endBySignal != 0 && status == kExitStatusSignalBase + endBySignal) {
        std::fflush(stdout);
        signal(endBySignal, SIG_DFL);
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, endBySignal);
        pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
        raise(endBySignal);
    }
    std::_Exit(status);
}

#ifdef SMOKEDOTS_FUZZ_HOOKS
void platformSetExitTrap(PlatformExitTrap trap) {
    exitTrap = trap;
}
#endif

int platformNormalExitStatus() {
    const int number = endingSignal;
    if (number != 0) return kExitStatusSignalBase + number;
    if (videoDisplayFailed()) return 1;  // the display's connection was lost
    return captureFailed() ? kExitStatusWriteFailed : 0;
}
