// Start and end of the process, and the signals that end a show the way a key does.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform_internal.h"

namespace {

PlatformOptions activeOptions = [] {
    PlatformOptions options;
    options.display = DisplayKind::none;
    options.framesPerSecond = 0;
    return options;
}();
bool started = false;

volatile sig_atomic_t endingSignal = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kExitStatusSignalBase = 128;

// A first signal asks the show to end like a key, so the report is still printed and the
// terminal restored on the ordinary path. A second one of the same kind means the show
// did not notice: the terminal is put back here and the process ends at once.
void onEndingSignal(int number) {
    if (endingSignal == number) {
        keyboardRestoreTerminal();
        _exit(kExitStatusSignalBase + number);
    }
    endingSignal = number;
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for a key wakes up and sees the flag
    for (int number : kEndingSignals) sigaction(number, &action, nullptr);
}

void restoreAtExit() {
    videoShutdown();
    keyboardRestoreTerminal();
}

}  // namespace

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
    if (!started) {
        started = true;
        installSignalHandlers();
        std::atexit(restoreAtExit);
        keyboardStart();
        (void)platformReadTicks();  // the tick counter counts from the program's start
    }
}

void platformExit(int status) {
    std::fflush(stdout);
    videoShutdown();
    keyboardRestoreTerminal();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

int platformNormalExitStatus() {
    const int number = endingSignal;
    return number == 0 ? 0 : kExitStatusSignalBase + number;
}
