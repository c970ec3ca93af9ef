// Ctrl+Z and fg. Stopping hands the terminal back to the shell as it was found: its mode,
// the normal screen and the cursor. Continuing takes it again (raw mode) and has the
// terminal display redraw its whole picture at the next frame, over whatever the shell
// wrote meanwhile. A stop from outside (SIGSTOP) cannot be caught; its SIGCONT still
// redraws the picture.
#include <signal.h>

#include <cerrno>

#include "platform/platform_internal.h"

namespace {

void installStopHandler();

void onStop(int) {
    const int savedErrno = errno;
    terminalDisplaySuspend();
    terminalModeSuspend();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    installStopHandler();
    terminalModeResume();
    terminalDisplayResume();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    terminalDisplayResume();
    errno = savedErrno;
}

void installStopHandler() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace

void jobControlStart() {
    if (!terminalInputIsTerminal() && !consoleIsTerminal()) return;
    installStopHandler();
    struct sigaction action {};
    action.sa_handler = onContinue;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, nullptr);
}
