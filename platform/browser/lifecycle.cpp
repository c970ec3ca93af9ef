// Start and end of a run in a web page. The end of the process is the end of this run
// only: the page is told the status and the module instance stops; the page starts a new
// instance for the next run, so a run never ends the page.
#include <emscripten.h>

#include "platform/browser/host.h"
#include "platform/platform_internal.h"

namespace {

PlatformOptions activeOptions = platformOptionsBeforeStart();
bool started = false;

}  // namespace

const PlatformOptions& platformActiveOptions() {
    return activeOptions;
}

bool platformStarted() {
    return started;
}

void platformStart(const PlatformOptions& options) {
    activeOptions = options;
    if (!started) {
        started = true;
        (void)platformReadTicks();  // the tick counter counts from the run's start
    }
}

void platformExit(int status) {
    // A trial ends here, the page untouched: the trap jumps back.
    if (PlatformTrial* trial = activeTrial(); trial != nullptr && trial->exitTrap != nullptr) {
        trial->exitTrap(status);
    }
    smokedots_run_ends(status);
    emscripten_force_exit(status);
    __builtin_unreachable();
}

int platformNormalExitStatus() {
    return 0;
}

void platformUtf8Arguments(int&, char**&) {}  // the arguments are UTF-8 already
