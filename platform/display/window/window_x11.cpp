// Xlib's error and I/O-error handlers for the window; see window_x11.h.
#include "platform/display/window/window_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

Window watchedWindow = 0;
pid_t watchedServer = 0;  // the process of the server the window is on (0: unknown)
void (*restoreTerminalHook)() = nullptr;
volatile WindowLoss loss = WindowLoss::none;
volatile bool connectionLost = false;
sigjmp_buf* recovery = nullptr;  // the innermost x11Guarded call running

constexpr int kServerAnswerWaitMs = 1000;
// Before the window connects: long enough for a server on a loaded machine (or one just
// started) to answer, short enough that a stopped one costs the show only a pause.
constexpr int kServerFirstAnswerWaitMs = 5000;

void noteLoss(WindowLoss what) {
    if (loss == WindowLoss::none) loss = what;
}

// Connects to the local server of the display named by DISPLAY (":N", ":N.S", "unix:N")
// through its socket, in the abstract namespace first and then on the file system. -1
// with error the reason (0 for a display that is not local, which is not checked).
int connectToLocalServer(int& error) {
    error = 0;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr) return -1;
    if (std::strncmp(name, "unix:", 5) == 0) name += 4;
    if (name[0] != ':') return -1;  // a server on another host: no local check
    int number = 0;
    const char* digit = name + 1;
    if (*digit < '0' || *digit > '9') return -1;
    for (; *digit >= '0' && *digit <= '9' && number < 100000; ++digit) {
        number = number * 10 + (*digit - '0');
    }
    char path[64] = "/tmp/.X11-unix/X";
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    std::size_t end = std::strlen(path);
    while (length > 0) path[end++] = digits[--length];
    path[end] = '\0';

    for (bool abstract : {true, false}) {
        const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socketFd < 0) return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;  // abstract names start with a 0 byte
        std::memcpy(address.sun_path + offset, path, end);
        const socklen_t size =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + end);
        if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), size) == 0) return socketFd;
        error = errno;
        close(socketFd);
    }
    return -1;
}

// The process that listens on the other end of a local connection (0 when unknown).
pid_t serverProcess(int socketFd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
    return peer.pid;
}

// True when the display's server still accepts a connection and answers its set-up. The
// set-up asks for protocol 0, which every server refuses at once: the check never becomes
// a client, since a server whose last client leaves resets, and drops the connections
// that arrive meanwhile (the window's own among them). Any answer means it is up; a
// server that is shutting down may still accept a connection but never answers it.
// server is the process that answered (0 when unknown). Only system calls: this runs
// inside Xlib's I/O-error handler.
X11Answer serverAnswer(int waitMs, int& error, pid_t& server) {
    server = 0;
    const int socketFd = connectToLocalServer(error);
    if (socketFd < 0) return error == 0 ? X11Answer::notChecked : X11Answer::unreachable;
    // Connection set-up: byte order, protocol 0.0, no authorisation.
    const unsigned char setup[12] = {'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool answered = false;
    if (send(socketFd, setup, sizeof setup, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof setup)) {
        pollfd reply{socketFd, POLLIN, 0};
        unsigned char status = 0;
        answered = poll(&reply, 1, waitMs) == 1 && recv(socketFd, &status, 1, 0) == 1;
    }
    if (answered) server = serverProcess(socketFd);
    close(socketFd);
    return answered ? X11Answer::answers : X11Answer::silent;
}

// A server that answers on the display is the window's own only when it is the same
// process: once the window's server has gone, another may take its display number.
bool isWatchedServer(pid_t server) {
    return watchedServer == 0 || server == 0 || server == watchedServer;
}

// True when the window's own server still answers.
bool serverAnswers() {
    int error = 0;
    pid_t server = 0;
    return serverAnswer(kServerAnswerWaitMs, error, server) == X11Answer::answers &&
           isWatchedServer(server);
}

// A guarded call that waits on the server is looked at every kStallCheckMs: once a signal
// asks the show to end, a server that does not answer a new connection within
// kStallAnswerMs (or another server answering in its place) is taken as gone and the call
// is abandoned, so that a stopped server never holds back the end of the show for more
// than about a second.
constexpr int kStallCheckMs = 400;
constexpr int kStallAnswerMs = 500;
timer_t stallTimer{};
bool stallTimerMade = false;

void armStallTimer(int ms) {
    itimerspec when{};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000;
    timer_settime(stallTimer, 0, &when, nullptr);
}

int (*endingSignalHook)() = nullptr;

void onStall(int) {
    if (recovery == nullptr || connectionLost) return;
    const int saved = errno;
    int error = 0;
    pid_t server = 0;
    // Without a signal to honour, a stopped server is waited for: it may be continued.
    const bool ending = endingSignalHook != nullptr && endingSignalHook() != 0;
    const X11Answer answer =
        ending ? serverAnswer(kStallAnswerMs, error, server) : X11Answer::notChecked;
    const bool gone =
        answer == X11Answer::silent || (answer == X11Answer::answers && !isWatchedServer(server));
    if (!gone) {
        armStallTimer(kStallCheckMs);  // slow, not stopped (or not checkable): look again
        errno = saved;
        return;
    }
    connectionLost = true;
    noteLoss(WindowLoss::serverGone);
    siglongjmp(*recovery, 1);
}

// A timer that raises SIGALRM on this thread (the one that makes the guarded calls).
void makeStallTimer() {
    if (stallTimerMade) return;
    struct sigaction action {};
    action.sa_handler = onStall;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    stallTimerMade = timer_create(CLOCK_MONOTONIC, &event, &stallTimer) == 0;
}

// Protocol errors: one naming the window means that another client destroyed it; the
// rest (requests of SDL's that the server refused) change nothing for the show, and the
// process is not ended for them.
int onError(Display*, XErrorEvent* error) {
    if (watchedWindow != 0 && error->resourceid == watchedWindow) noteLoss(WindowLoss::destroyed);
    return 0;
}

// The connection is gone. Xlib ends the process when this handler returns, so it never
// does: it goes back to the guarded call that reached the server, or, outside one, ends
// the process itself with the terminal restored.
int onIoError(Display*) {
    connectionLost = true;
    noteLoss(serverAnswers() ? WindowLoss::connectionClosed : WindowLoss::serverGone);
    if (recovery != nullptr) siglongjmp(*recovery, 1);
    if (restoreTerminalHook != nullptr) restoreTerminalHook();
    static const char message[] = "smokedots: the connection to the X display was lost\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(1);
}

}  // namespace

void x11WatchStart(void* display, unsigned long window, void (*restoreTerminal)()) {
    // The handlers are the process's, for every connection.
    watchedWindow = window;
    watchedServer =
        display != nullptr ? serverProcess(ConnectionNumber(static_cast<Display*>(display))) : 0;
    restoreTerminalHook = restoreTerminal;
    loss = WindowLoss::none;
    connectionLost = false;
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onIoError);
}

void x11WatchEndingSignal(int (*endingSignal)()) {
    endingSignalHook = endingSignal;
}

void x11WatchWindow(unsigned long window) {
    watchedWindow = window;
}

void x11WatchNoteDestroyed(unsigned long window) {
    if (window != 0 && window == watchedWindow) noteLoss(WindowLoss::destroyed);
}

WindowLoss x11WatchLoss() {
    return loss;
}

bool x11ConnectionLost() {
    return connectionLost;
}

bool x11Guarded(void (*body)(void*), void* context) {
    if (connectionLost) return false;
    makeStallTimer();
    sigjmp_buf here;
    sigjmp_buf* outer = recovery;
    if (sigsetjmp(here, 1) != 0) {
        recovery = outer;
        if (outer == nullptr && stallTimerMade) armStallTimer(0);
        return false;
    }
    recovery = &here;
    if (outer == nullptr && stallTimerMade) armStallTimer(kStallCheckMs);
    body(context);
    if (outer == nullptr && stallTimerMade) armStallTimer(0);
    recovery = outer;
    return true;
}

X11Answer x11DisplayAnswer(int& error) {
    pid_t server = 0;
    return serverAnswer(kServerFirstAnswerWaitMs, error, server);
}

void x11Sync(void* display) {
    XSync(static_cast<Display*>(display), False);
}

bool x11HasWindowManager(void* display) {
    Display* connection = static_cast<Display*>(display);
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1,
                                          False, XA_WINDOW, &type, &format, &items, &after, &data);
    if (data != nullptr) XFree(data);
    return status == Success && type == XA_WINDOW && items == 1;
}
