// Text files read the way DOS text mode read them, on Windows: from the file's descriptor
// (opened by its wide path, in binary mode, so that the carriage returns are dropped here
// and a Ctrl-Z is seen) through a buffer of our own, so that a read error is not taken for
// the end of the file. The path "-" is standard input. A console event that ends the
// program (Ctrl+C), met while the script is opened or read, ends it there; a read that
// waits (a pipe) is not cut short by it, as Windows has no signals to interrupt it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fuzz_hooks.h"
#include "platform/platform_internal.h"
#include "platform/windows/wide_path.h"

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

bool isFolder(const char* path) {
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opened for reading, shared with writers (an editor saving the script meanwhile). A
// folder cannot be opened on Windows; it is said to be one, as on the other builds.
int openRetrying(const char* path) {
    endIfSignalled();
    const int descriptor = _wopen(widePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0 && isFolder(path)) errno = EISDIR;
    return descriptor;
}

void waitReadable(int) {
    endIfSignalled();
}

bool descriptorIsFolder(int descriptor) {
    BY_HANDLE_FILE_INFORMATION information{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return GetFileInformationByHandle(handle, &information) != 0 &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Only a file on a disk can be read again by its name (a pipe, the console, NUL cannot).
bool descriptorIsRegular(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return GetFileType(handle) == FILE_TYPE_DISK && !descriptorIsFolder(descriptor);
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
        const int got = _read(file.descriptor, file.buffer, sizeof file.buffer);
        if (got > 0) {
            file.next = 0;
            file.filled = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) return false;
        // A pipe whose writer has gone is its end.
        if (errno == EPIPE) return false;
        failRead(file, std::strerror(errno));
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
    const int descriptor = standardInput ? _fileno(stdin) : openRetrying(path);
    if (standardInput && (descriptor < 0 || _get_osfhandle(descriptor) == -1)) {
        openError = "standard input is closed";
        return nullptr;
    }
    if (descriptor < 0) {
        openError = std::strerror(errno);
        return nullptr;
    }
    if (standardInput) _setmode(descriptor, _O_BINARY);
    if (descriptorIsFolder(descriptor)) {
        if (!standardInput) _close(descriptor);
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
        if (!file->standardInput) _close(file->descriptor);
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
    if (!file->standardInput) _close(file->descriptor);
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
        const int got = _read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EPIPE) break;  // a pipe whose writer has gone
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
    const bool regular = descriptorIsRegular(descriptor);
    if (descriptorIsFolder(descriptor)) {
        result.error = std::strerror(EISDIR);
    } else if (regularOnly && !regular) {
        result.error = "not a regular file";
    } else {
        result.regular = regular && reopenable;
        readAllBytes(descriptor, limit, !regularOnly, result);
    }
    return result;
}

}  // namespace

PlatformFileBytes platformReadRegularFile(const char* path, std::size_t limit) {
    const int descriptor = openRetrying(path);
    PlatformFileBytes result = readOpenedFile(descriptor, limit, true, true);
    if (descriptor >= 0) _close(descriptor);
    return result;
}

PlatformFileBytes platformReadWholeFile(const char* path, std::size_t limit) {
    // Standard input cannot be opened again, even when it was redirected from a file.
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int descriptor = standardInput ? _fileno(stdin) : openRetrying(path);
    if (standardInput && descriptor >= 0) _setmode(descriptor, _O_BINARY);
    PlatformFileBytes result = readOpenedFile(descriptor, limit, false, !standardInput);
    if (descriptor >= 0 && !standardInput) _close(descriptor);
    return result;
}
