// Text files read the way DOS text mode read them, from the file's descriptor through a
// buffer of our own so that every failure of a read is seen as what it is: a signal that
// interrupts an open or a read (Ctrl+Z and fg on a pipe, a FIFO that has no writer yet) is
// waited through, unless it is one that ends the program; a read error is not the end of
// the file. The path "-" is standard input. Whole scripts read into memory (for --watch)
// go through the same waits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fuzz_hooks.h"
#include "platform/platform_internal.h"

struct PlatformTextFile {
    int descriptor = -1;
    bool standardInput = false;  // the path "-": read through the copy below
    std::size_t position = 0;    // standard input: how many of its bytes this file has had
    std::string path;
    bool ended = false;  // a Ctrl-Z or the end of the file was met
    unsigned char buffer[65536];
    std::size_t next = 0;
    std::size_t filled = 0;
    PlatformTextFile* nextOpen = nullptr;
};

namespace {

constexpr int kCtrlZ = 0x1a;
constexpr int kExitScriptUnreadable = 6;
std::string openError;
PlatformTextFile* openFiles = nullptr;  // every file still open, newest first

// Standard input can be read only once, but a check reads its script again and again: what
// was read is kept, up to a size far above any scene, for the readers after the first.
// Beyond that the one reader goes on alone (a script that never ends still streams).
struct StandardInputCopy {
    std::string bytes;
    std::size_t consumed = 0;  // bytes read from the descriptor so far
    bool ended = false;
    bool overflowed = false;  // bytes was given up: only the reader at the front goes on
};
StandardInputCopy standardInputCopy;
constexpr std::size_t kStandardInputCopyLimit = 16u << 20;

// A signal that ends the program, met while the script is opened or read, ends it here as
// at the start prompt: with the terminal as it was, no show and no report. A script that
// never ends (/dev/zero) or never comes (a FIFO nobody writes) cannot hold the program.
void endIfSignalled() {
    if (platformEndingSignal() != 0) platformExit(platformNormalExitStatus());
}

// A signal that lands between the test and the open of a FIFO without a writer is seen
// when a writer comes; a second signal ends the program at once meanwhile.
int openRetrying(const char* path) {
    for (;;) {
        endIfSignalled();
        const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0 || errno != EINTR) return descriptor;
    }
}

// Waits until the file has bytes (or its end, or an error) to give. The signals that end
// the program are blocked from the test of their flag until the wait has begun, so that
// one that comes in between still cuts the wait short.
void waitReadable(int descriptor) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, number);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &ending, &previous);
    for (;;) {
        if (platformEndingSignal() != 0) break;
        pollfd input{descriptor, POLLIN, 0};
        if (ppoll(&input, 1, nullptr, &previous) >= 0 || errno != EINTR) break;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    endIfSignalled();
}

[[noreturn]] void failRead(const PlatformTextFile& file, const char* reason) {
    platformReportError("cannot read script %s: %s", platformQuotedPath(file.path.c_str()).c_str(),
                        reason);
    platformSetVideoMode(kVideoModeText);
    platformExit(kExitScriptUnreadable);
}

// Refills the buffer; false at the end of the file. A read error ends the program with
// the status of a script that cannot be read.
bool refill(PlatformTextFile& file) {
    for (;;) {
        waitReadable(file.descriptor);
        const ssize_t got = read(file.descriptor, file.buffer, sizeof file.buffer);
        if (got > 0) {
            file.next = 0;
            file.filled = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) return false;
        if (errno != EINTR && errno != EAGAIN) failRead(file, std::strerror(errno));
    }
}

// The same for standard input: first from the copy, then from the descriptor.
bool refillFromStandardInput(PlatformTextFile& file) {
    StandardInputCopy& copy = standardInputCopy;
    if (!copy.overflowed && file.position < copy.bytes.size()) {
        const std::size_t count = std::min(sizeof file.buffer, copy.bytes.size() - file.position);
        std::memcpy(file.buffer, copy.bytes.data() + file.position, count);
        file.position += count;
        file.next = 0;
        file.filled = count;
        return true;
    }
    if (file.position < copy.consumed) {
        failRead(file, "standard input was too long to be read a second time");
    }
    if (copy.ended) return false;
    if (!refill(file)) {
        copy.ended = true;
        return false;
    }
    copy.consumed += file.filled;
    file.position += file.filled;
    if (!copy.overflowed && copy.bytes.size() + file.filled > kStandardInputCopyLimit) {
        copy.overflowed = true;
        std::string().swap(copy.bytes);
    }
    if (!copy.overflowed)
        copy.bytes.append(reinterpret_cast<const char*>(file.buffer), file.filled);
    return true;
}

}  // namespace

PlatformTextFile* platformOpenTextFile(const char* path) {
    openError.clear();
    if (path == nullptr) {
        openError = "no script was named";
        return nullptr;
    }
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int descriptor = standardInput ? STDIN_FILENO : openRetrying(path);
    if (standardInput && fcntl(descriptor, F_GETFD) < 0) {
        openError = "standard input is closed";
        return nullptr;
    }
    if (descriptor < 0) {
        openError = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (!standardInput) close(descriptor);
        openError = std::strerror(EISDIR);
        return nullptr;
    }
    // The file stays open until the process ends, as the show never closes its script.
    auto* file = new PlatformTextFile{};
    file->descriptor = descriptor;
    file->standardInput = standardInput;
    file->path = path;
    file->nextOpen = openFiles;
    openFiles = file;
    return file;
}

void platformCloseAllTextFiles() {
    while (openFiles != nullptr) {
        PlatformTextFile* file = openFiles;
        openFiles = file->nextOpen;
        if (!file->standardInput) close(file->descriptor);
        delete file;
    }
}

void platformCloseTextFile(PlatformTextFile* file) {
    if (file == nullptr) return;
    for (PlatformTextFile** link = &openFiles; *link != nullptr; link = &(*link)->nextOpen) {
        if (*link == file) {
            *link = file->nextOpen;
            break;
        }
    }
    if (!file->standardInput) close(file->descriptor);
    delete file;
}

const char* platformOpenError() {
    return openError.c_str();
}

bool platformReadLine(PlatformTextFile* file, char (&buffer)[kLineBufferSize], int* readLength) {
    if (file == nullptr || file->ended) return false;
    if (backgroundJobCancelled()) return false;  // its reading is thrown away
    endIfSignalled();
    char line[kLineBufferSize];
    int length = 0;
    while (length < kLineBufferSize - 1) {
        if (file->next == file->filled &&
            !(file->standardInput ? refillFromStandardInput(*file) : refill(*file))) {
            file->ended = true;
            break;
        }
        const unsigned char c = file->buffer[file->next++];
        if (c == '\r') continue;
        if (c == kCtrlZ) {
            file->ended = true;
            break;
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (length == 0) return false;
    std::memcpy(buffer, line, static_cast<std::size_t>(length));
    buffer[length] = '\0';
    if (readLength != nullptr) *readLength = length;
    return true;
}

namespace {

// Reads the descriptor to its end into result, at most limit bytes; waitForData waits
// before each read as the script's reader does (a pipe, a FIFO), else a read that finds
// nothing yet is taken for the end.
void readAllBytes(int descriptor, std::size_t limit, bool waitForData, PlatformFileBytes& result) {
    static thread_local unsigned char chunk[1 << 16];
    for (;;) {
        if (backgroundJobCancelled()) {
            result.error = "cancelled";
            return;
        }
        if (waitForData) waitReadable(descriptor);
        const ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN && waitForData) continue;
        if (got < 0) {
            result.error = std::strerror(errno);
            return;
        }
        if (got == 0) break;
        if (result.bytes.size() + static_cast<std::size_t>(got) > limit) {
            result.error = "larger than " + std::to_string(limit) + " bytes";
            return;
        }
        result.bytes.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
    }
    result.read = true;
}

// The file just opened as descriptor (or the error of its open, when negative), read
// whole unless it is a folder or, with regularOnly, anything but a regular file. A
// regular file counts as one only when it can be opened again by its path.
PlatformFileBytes readOpenedFile(int descriptor, std::size_t limit, bool regularOnly,
                                 bool reopenable) {
    PlatformFileBytes result;
    if (descriptor < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    result.opened = true;
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        result.error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.error = std::strerror(EISDIR);
    } else if (regularOnly && !S_ISREG(info.st_mode)) {
        result.error = "not a regular file";
    } else {
        result.regular = S_ISREG(info.st_mode) && reopenable;
        readAllBytes(descriptor, limit, !regularOnly, result);
    }
    return result;
}

}  // namespace

PlatformFileBytes platformReadRegularFile(const char* path, std::size_t limit) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer for as long as there is none.
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    PlatformFileBytes result = readOpenedFile(descriptor, limit, true, true);
    if (descriptor >= 0) close(descriptor);
    return result;
}

PlatformFileBytes platformReadWholeFile(const char* path, std::size_t limit) {
    // Standard input cannot be opened again, even when it was redirected from a file.
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int descriptor = standardInput ? STDIN_FILENO : openRetrying(path);
    PlatformFileBytes result = readOpenedFile(descriptor, limit, false, !standardInput);
    if (descriptor >= 0 && !standardInput) close(descriptor);
    return result;
}
