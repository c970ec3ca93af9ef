// Signals in a web page: there are none. No signal ends a show, and ppoll, which the shared
// text-file reader waits in and which emscripten's C library lacks, is poll: the signal
// mask it would swap in has nothing to hold back. (The page's in-memory files are always
// ready to read.)
#include <poll.h>
#include <signal.h>
#include <time.h>

#include "platform/platform_internal.h"

int platformEndingSignal() {
    return 0;
}

extern "C" int ppoll(pollfd* descriptors, nfds_t count, const timespec* timeout,
                     const sigset_t* /*mask*/) {
    int timeoutMs = -1;
    if (timeout != nullptr) {
        timeoutMs = static_cast<int>(timeout->tv_sec * 1000 + timeout->tv_nsec / 1'000'000);
    }
    return poll(descriptors, count, timeoutMs);
}
