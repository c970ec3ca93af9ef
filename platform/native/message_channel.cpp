// A client's messages on standard input and the answers on standard output, read and
// written with the descriptors themselves (standard output's stdio buffer is not used, so
// nothing else the program prints can come between the bytes of an answer).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform_internal.h"

long platformReadInputBytes(char* buffer, std::size_t size, int waitMilliseconds) {
    for (;;) {
        if (platformEndingSignal() != 0) return -1;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, waitMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (ready == 0) return 0;
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return got <= 0 ? -1 : static_cast<long>(got);
    }
}

bool platformWriteOutputBytes(const std::string& bytes) {
    // A reader that went away is a failed write here, not the end of the process.
    static const bool pipeIgnored = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)pipeIgnored;
    return writeAllBytes(STDOUT_FILENO, bytes.data(), bytes.size());
}
