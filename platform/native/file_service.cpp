// Files around the show: modification stamps for the watched script, whole files read for
// drawings and reloads, the private scratch file in memory that a reloaded script is read from, and
// a monotonic clock in milliseconds.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform_internal.h"

namespace {

// Each function here stands alone, and the ones that can fail for a reason worth telling pass on
// the system's errno or its words. The only state kept between calls is this descriptor and its
// path: the first scratch write creates both, and later writes reuse them with new contents.
int scratchDescriptor = -1;
std::string scratchPath;

}  // namespace

// A write may take fewer bytes than asked: if 6 of 10 are taken, data moves on by 6 and the loop
// goes round for the other 4. A result of 0 counts as failure, so the loop cannot spin.
bool writeAllBytes(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::int64_t platformMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Links are followed, so the stamp is that of the target. Device and inode reveal a file replaced
// by another of the same size and time.
PlatformFileStamp platformFileStamp(const char* path) {
    PlatformFileStamp stamp;
    struct stat info {};
    if (path == nullptr) {
        stamp.lookupError = ENOENT;
        return stamp;
    }
    if (stat(path, &info) != 0) {
        stamp.lookupError = errno;
        return stamp;
    }
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modifiedNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return stamp;
}

bool platformNameTaken(const char* path) {
    struct stat info {};
    // Only ENOENT means the name is free. lstat does not follow links, so a dangling link counts
    // as taken, as does a path that cannot be examined.
    return lstat(path, &info) == 0 || errno != ENOENT;
}

bool platformReadFileBytes(const char* path, std::size_t limit, std::string& bytes,
                           std::string& error) {
    bytes.clear();
    // "-" is standard input, through a copy of its descriptor that is closed as any other.
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int descriptor =
        standardInput ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // Worded as for a script read from there.
        error = standardInput && errno == EBADF ? "standard input is closed" : std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        error = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno);
        close(descriptor);
        return false;
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            close(descriptor);
            return false;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            error = "larger than " + std::to_string(limit) + " bytes";
            close(descriptor);
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(descriptor);
    return true;
}

// The returned pointer belongs to scratchPath, which is set once. Each call replaces the contents
// that the previous call wrote.
const char* platformWriteScratchFile(const std::string& bytes, std::string& error) {
    if (scratchDescriptor < 0) {
        // A file in memory, never on a disk: nothing is left behind however the process ends.
        scratchDescriptor = memfd_create("smokedots-reload", MFD_CLOEXEC);
        if (scratchDescriptor < 0) {
            error = std::string("cannot make a scratch file: ") + std::strerror(errno);
            return nullptr;
        }
        scratchPath = "/proc/self/fd/" + std::to_string(scratchDescriptor);
    }
    // Truncating does not move the file offset. Without the seek, a second write after one of 500
    // bytes would start at 500, behind 500 zero bytes.
    if (ftruncate(scratchDescriptor, 0) != 0 || lseek(scratchDescriptor, 0, SEEK_SET) != 0 ||
        !writeAllBytes(scratchDescriptor, bytes.data(), bytes.size())) {
        error = std::string("cannot write the scratch file: ") + std::strerror(errno);
        return nullptr;
    }
    return scratchPath.c_str();
}
