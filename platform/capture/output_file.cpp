// Checking, writing and replacing the show's output files.
#include "platform/capture/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The temporary file's name does not grow with the target's, so that a target name of
// the longest length the folder allows can still be written.
constexpr char kTemporaryName[] = ".smokedots-XXXXXX";

std::string lowerCaseExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string result = real;
    std::free(real);
    return result;
}

// Where a regular or new file really goes: through symbolic links, so that the rename
// replaces the file a link leads to and not the link.
std::string resolvedTarget(const std::string& path) {
    std::string real = realPath(path);
    if (!real.empty()) return real;
    const std::string folder = realPath(folderOf(path));
    if (folder.empty()) return path;
    return (folder == "/" ? folder : folder + "/") + nameOf(path);
}

// A new, empty file beside target, readable by all as a file made with open() would be.
int makeTemporary(const std::string& folder, std::string& path, int& error) {
    path = (folder == "/" ? folder : folder + "/") + kTemporaryName;
    const int descriptor = mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return -1;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    return descriptor;
}

// A new file in folder without a name, readable by all as a file made with open() would be;
// -1 when the file system cannot make one, or when the name that reopens and links it is
// missing (no /proc).
int makeUnnamed(const std::string& folder, std::string& path) {
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (descriptor < 0) return -1;
    path = "/proc/self/fd/" + std::to_string(descriptor);
    if (access(path.c_str(), W_OK) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Gives the unnamed file a temporary name beside target (a link cannot replace a file),
// then renames that over target.
bool linkUnnamed(OutputFile& file, std::string& error) {
    const std::string folder = folderOf(file.target);
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char name[48];
        std::snprintf(name, sizeof name, ".smokedots-%d-%u", static_cast<int>(getpid()), ++attempt);
        const std::string temporary = (folder == "/" ? folder : folder + "/") + name;
        if (linkat(AT_FDCWD, file.writtenPath.c_str(), AT_FDCWD, temporary.c_str(),
                   AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            error = std::strerror(errno);
            return false;
        }
        if (std::rename(temporary.c_str(), file.target.c_str()) != 0) {
            error = std::strerror(errno);
            unlink(temporary.c_str());
            return false;
        }
        return true;
    }
    error = std::strerror(EEXIST);
    return false;
}

bool fail(std::string& error, int number) {
    error = std::strerror(number);
    return false;
}

}  // namespace

CaptureFormat captureFormatOfName(const std::string& path) {
    const std::string extension = lowerCaseExtension(path);
    if (extension == "png") return CaptureFormat::png;
    if (extension == "gif") return CaptureFormat::gif;
    if (extension == "mp4") return CaptureFormat::mp4;
    if (extension == "webm") return CaptureFormat::webm;
    return CaptureFormat::unknown;
}

CaptureFormat captureFormatOfTarget(const std::string& path, CaptureFormat fallback) {
    CaptureFormat format = captureFormatOfName(path);
    if (format != CaptureFormat::unknown) return format;
    struct stat existing {};
    if (stat(path.c_str(), &existing) != 0) return CaptureFormat::unknown;
    if (!S_ISREG(existing.st_mode)) return S_ISDIR(existing.st_mode) ? format : fallback;
    return captureFormatOfName(realPath(path));
}

bool outputFileCheck(const std::string& target, std::string& error) {
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return fail(error, EISDIR);
        if (access(target.c_str(), W_OK) != 0) return fail(error, errno);
        if (!S_ISREG(existing.st_mode)) return true;  // a device or a pipe, written in place
    } else if (errno != ENOENT) {
        return fail(error, errno);
    }
    if (target.back() == '/') return fail(error, EISDIR);
    const std::string resolved = resolvedTarget(target);
    const std::string folder = folderOf(resolved);
    errno = 0;
    const long longestName = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longestName > 0 && nameOf(resolved).size() > static_cast<std::size_t>(longestName)) {
        return fail(error, ENAMETOOLONG);
    }
    std::string probe;
    int number = 0;
    const int descriptor = makeTemporary(folder, probe, number);
    if (descriptor < 0) return fail(error, number);
    close(descriptor);
    unlink(probe.c_str());
    return true;
}

bool sameOutputFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return resolvedTarget(a) == resolvedTarget(b);
}

bool outputFileOpen(OutputFile& file, const std::string& target, std::string& error) {
    file = OutputFile{};
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode)) {
        file.target = target;
        file.writtenPath = target;
        file.inPlace = true;
        file.descriptor = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (file.descriptor < 0) return fail(error, errno);
        return true;
    }
    file.target = resolvedTarget(target);
    file.descriptor = makeUnnamed(folderOf(file.target), file.writtenPath);
    if (file.descriptor >= 0) {
        file.unnamed = true;
        return true;
    }
    int number = 0;
    file.descriptor = makeTemporary(folderOf(file.target), file.writtenPath, number);
    if (file.descriptor < 0) return fail(error, number);
    return true;
}

bool outputFileCommit(OutputFile& file, std::string& error) {
    bool written = true;
    if (file.descriptor >= 0) {
        // A file system that allocates late reports a full disk only here.
        if (!file.inPlace && fsync(file.descriptor) != 0) written = fail(error, errno);
        if (file.unnamed) {
            // Linked while still open: the name under /proc/self/fd leads to it only then.
            if (written) written = linkUnnamed(file, error);
            close(file.descriptor);
            file.descriptor = -1;
            file.writtenPath.clear();
            return written;
        }
        if (close(file.descriptor) != 0 && written) written = fail(error, errno);
        file.descriptor = -1;
    }
    if (file.inPlace) return written;
    if (written && std::rename(file.writtenPath.c_str(), file.target.c_str()) != 0) {
        written = fail(error, errno);
    }
    if (!written) unlink(file.writtenPath.c_str());
    file.writtenPath.clear();
    return written;
}

void outputFileAbandon(OutputFile& file) {
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
    if (!file.inPlace && !file.unnamed && !file.writtenPath.empty()) {
        unlink(file.writtenPath.c_str());
    }
    file.writtenPath.clear();
}
