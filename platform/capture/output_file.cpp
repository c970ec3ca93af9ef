// Checking, writing and putting in place the show's output files.
#include "platform/capture/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The temporary file's name does not grow with the target's, so that a target name of
// the longest length the folder allows can still be written. It carries the process's
// number, so that a later run can tell the file of a crashed run from one being written.
constexpr std::string_view kTemporaryPrefix = ".smokedots-";
// Links followed when resolving a target, as the kernel's own limit.
constexpr int kMostLinks = 40;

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

bool fail(std::string& error, int number) {
    error = std::strerror(number);
    return false;
}

// A link that the kernel itself would not follow for this user (fs.protected_symlinks): in
// a sticky folder that everyone may write, owned by neither the user nor the folder's owner.
bool plantedLink(const std::string& link, const struct stat& linkStatus) {
    struct stat folder {};
    if (stat(folderOf(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && linkStatus.st_uid != geteuid() && linkStatus.st_uid != folder.st_uid;
}

// The path with every symbolic link at its end followed (a link may lead to a name that does
// not exist yet). False with error for a loop or a link planted by another user.
bool followLinks(std::string& path, std::string& error) {
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        if (plantedLink(path, status)) {
            error = "it is a symbolic link that another user put in a shared folder";
            return false;
        }
        char buffer[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
        if (length < 0) return fail(error, errno);
        const std::string next(buffer, static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : folderOf(path) + "/" + next;
    }
    return fail(error, ELOOP);
}

std::string joined(const std::string& folder, const std::string& name) {
    return (folder == "/" ? folder : folder + "/") + name;
}

std::string temporaryName() {
    static unsigned counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned mixed = (++counter * 2654435761u) ^ static_cast<unsigned>(now.tv_nsec);
    char name[48];
    std::snprintf(name, sizeof name, "%s%d-%06x", kTemporaryPrefix.data(),
                  static_cast<int>(getpid()), mixed & 0xffffffu);
    return name;
}

// A new, empty file in folder under a fresh temporary name, with the permissions that
// open() gives a new file.
int makeTemporary(int folder, std::string& name, int& error) {
    for (int tries = 0; tries < 100; ++tries) {
        name = temporaryName();
        const int descriptor =
            openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) return descriptor;
        if (errno != EEXIST) break;
    }
    error = errno;
    return -1;
}

std::string descriptorPath(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// Whether the name under /proc/self/fd that reopens and links a file is there.
bool descriptorPathsWork(int descriptor) {
    return access(descriptorPath(descriptor).c_str(), W_OK) == 0;
}

// A file left by a run that was killed while writing: our name pattern, the user's own,
// its process gone.
bool staleTemporary(int folder, const char* name) {
    const std::string_view text = name;
    if (!text.starts_with(kTemporaryPrefix)) return false;
    const std::string_view rest = text.substr(kTemporaryPrefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10) return false;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return false;
        pid = pid * 10 + (c - '0');
    }
    if (pid <= 0 || pid == getpid() || pid > INT_MAX) return false;
    struct stat status {};
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeStaleTemporaries(int folder) {
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;  // a folder that may be written but not read
    DIR* directory = fdopendir(listing);
    if (directory == nullptr) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(directory)) {
        if (staleTemporary(folder, entry->d_name)) unlinkat(folder, entry->d_name, 0);
    }
    closedir(directory);
}

std::shared_ptr<OutputFolder> openFolder(const std::string& path, OutputFolders& folders,
                                         std::string& error) {
    const std::string real = realPath(path);
    if (real.empty()) {
        fail(error, errno);
        return nullptr;
    }
    for (const std::shared_ptr<OutputFolder>& folder : folders) {
        if (folder->path == real) return folder;
    }
    auto folder = std::make_shared<OutputFolder>();
    folder->path = real;
    folder->descriptor = open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (folder->descriptor < 0 || fstat(folder->descriptor, &status) != 0) {
        fail(error, errno);
        return nullptr;
    }
    folder->device = status.st_dev;
    folder->inode = status.st_ino;
    folders.push_back(folder);
    return folder;
}

// What the name holds now, against what the check found: empty when the file may be put
// there (nothing, or the same file), else why not.
std::string changedSinceCheck(const OutputTarget& target) {
    struct stat now {};
    if (fstatat(target.folder->descriptor, target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::string() : std::strerror(errno);
    }
    if (S_ISLNK(now.st_mode)) {
        return "it became a symbolic link during the show; nothing was written through it";
    }
    if (!target.existed || now.st_dev != target.device || now.st_ino != target.inode) {
        return "another file took its name during the show and was left as it is";
    }
    return {};
}

// Puts the file named temporary in the folder under the target's name: never over what
// was not there at the check.
bool renameIntoPlace(const OutputTarget& target, const std::string& temporary, std::string& error) {
    error = changedSinceCheck(target);
    if (!error.empty()) return false;
    const int folder = target.folder->descriptor;
    struct stat now {};
    const bool present = fstatat(folder, target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (!present) {
        // Nothing there: a name that appears meanwhile is not replaced.
        if (renameat2(folder, temporary.c_str(), folder, target.name.c_str(), RENAME_NOREPLACE) ==
            0) {
            return true;
        }
        if (errno == EEXIST) {
            error = "another file took its name during the show and was left as it is";
            return false;
        }
        if (errno != EINVAL && errno != ENOSYS) return fail(error, errno);
    }
    if (renameat(folder, temporary.c_str(), folder, target.name.c_str()) != 0) {
        return fail(error, errno);
    }
    return true;
}

// Gives the unnamed file its name: linked straight under the target's name when nothing is
// there (a link never replaces), else under a temporary name and renamed over the target.
bool linkUnnamed(OutputFile& file, std::string& error) {
    const OutputTarget& target = file.target;
    const int folder = target.folder->descriptor;
    error = changedSinceCheck(target);
    if (!error.empty()) return false;
    if (linkat(AT_FDCWD, file.writtenPath.c_str(), folder, target.name.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno != EEXIST) return fail(error, errno);
    for (int tries = 0; tries < 100; ++tries) {
        const std::string temporary = temporaryName();
        if (linkat(AT_FDCWD, file.writtenPath.c_str(), folder, temporary.c_str(),
                   AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return fail(error, errno);
        }
        const bool renamed = renameIntoPlace(target, temporary, error);
        if (!renamed) unlinkat(folder, temporary.c_str(), 0);
        return renamed;
    }
    return fail(error, EEXIST);
}

}  // namespace

bool outputTargetIsFile(const OutputTarget& target, const char* path) {
    struct stat file {};
    return stat(path, &file) == 0 && target.device == file.st_dev && target.inode == file.st_ino;
}

bool outputTargetIsStandardOutput(const OutputTarget& target) {
    struct stat output {};
    if (fstat(STDOUT_FILENO, &output) != 0) return false;
    // The null device takes the show's text and a recording alike without mixing them.
    const bool nullDevice =
        S_ISCHR(output.st_mode) && major(output.st_rdev) == 1 && minor(output.st_rdev) == 3;
    return output.st_dev == target.device && output.st_ino == target.inode && !nullDevice;
}

OutputFolder::~OutputFolder() {
    if (descriptor >= 0) close(descriptor);
}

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

bool outputTargetPrepare(OutputTarget& target, const std::string& path, OutputFolders& folders,
                         std::string& error) {
    target = OutputTarget{};
    target.path = path;
    if (path.empty()) return fail(error, ENOENT);
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return fail(error, EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe, written in place.
            if (access(path.c_str(), W_OK) != 0) return fail(error, errno);
            target.inPlace = true;
            target.device = existing.st_dev;
            target.inode = existing.st_ino;
            return true;
        }
    } else if (errno != ENOENT) {
        return fail(error, errno);
    }
    if (path.back() == '/') return fail(error, EISDIR);
    std::string resolved = path;
    if (!followLinks(resolved, error)) return false;
    target.folder = openFolder(folderOf(resolved), folders, error);
    if (target.folder == nullptr) return false;
    target.name = nameOf(resolved);
    const int folder = target.folder->descriptor;
    if (fstatat(folder, target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) return fail(error, EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            error = "it is a symbolic link that leads nowhere a file can be written";
            return false;
        }
        if (faccessat(folder, target.name.c_str(), W_OK, AT_EACCESS) != 0) {
            return fail(error, errno);
        }
        target.existed = true;
        target.device = existing.st_dev;
        target.inode = existing.st_ino;
    } else if (errno != ENOENT) {
        return fail(error, errno);
    }
    errno = 0;
    const long longestName = pathconf(target.folder->path.c_str(), _PC_NAME_MAX);
    if (longestName > 0 && target.name.size() > static_cast<std::size_t>(longestName)) {
        return fail(error, ENAMETOOLONG);
    }
    std::string probe;
    int number = 0;
    const int descriptor = makeTemporary(folder, probe, number);
    if (descriptor < 0) return fail(error, number);
    close(descriptor);
    unlinkat(folder, probe.c_str(), 0);
    return true;
}

OutputIdentity outputTargetIdentity(const OutputTarget& target) {
    if (target.inPlace || target.existed) return OutputIdentity{target.device, target.inode, {}};
    return OutputIdentity{target.folder->device, target.folder->inode, target.name};
}

bool outputFileCheck(const std::string& target, std::string& error) {
    OutputTarget checked;
    OutputFolders folders;
    return outputTargetPrepare(checked, target, folders, error);
}

bool sameOutputFile(const std::string& a, const std::string& b) {
    OutputTarget first;
    OutputTarget second;
    OutputFolders folders;
    std::string error;
    if (outputTargetPrepare(first, a, folders, error) &&
        outputTargetPrepare(second, b, folders, error)) {
        return outputTargetIdentity(first) == outputTargetIdentity(second);
    }
    return realPath(a) == realPath(b) && !realPath(a).empty();
}

bool outputFileOpen(OutputFile& file, const OutputTarget& target, std::string& error) {
    file = OutputFile{};
    file.target = target;
    if (target.inPlace) {
        file.inPlace = true;
        file.writtenPath = target.path;
        file.descriptor = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (file.descriptor < 0) return fail(error, errno);
        // Opened without truncating: a file put under the name since the check is left as
        // it was.
        struct stat opened {};
        if (fstat(file.descriptor, &opened) != 0 || opened.st_dev != target.device ||
            opened.st_ino != target.inode) {
            close(file.descriptor);
            file.descriptor = -1;
            error = "it is no longer the device or pipe it was at the start";
            return false;
        }
        return true;
    }
    const int folder = target.folder->descriptor;
    file.descriptor = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (file.descriptor >= 0 && descriptorPathsWork(file.descriptor)) {
        file.unnamed = true;
        file.writtenPath = descriptorPath(file.descriptor);
        return true;
    }
    if (file.descriptor >= 0) close(file.descriptor);
    int number = 0;
    file.descriptor = makeTemporary(folder, file.temporaryName, number);
    if (file.descriptor < 0) return fail(error, number);
    file.writtenPath = descriptorPathsWork(file.descriptor)
                           ? descriptorPath(file.descriptor)
                           : joined(target.folder->path, file.temporaryName);
    return true;
}

bool outputFileOpen(OutputFile& file, const std::string& target, std::string& error) {
    OutputTarget prepared;
    OutputFolders folders;
    if (!outputTargetPrepare(prepared, target, folders, error)) return false;
    return outputFileOpen(file, prepared, error);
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
            if (written) removeStaleTemporaries(file.target.folder->descriptor);
            return written;
        }
        if (close(file.descriptor) != 0 && written) written = fail(error, errno);
        file.descriptor = -1;
    }
    file.writtenPath.clear();
    if (file.inPlace) return written;
    const int folder = file.target.folder->descriptor;
    if (written) written = renameIntoPlace(file.target, file.temporaryName, error);
    if (!written) unlinkat(folder, file.temporaryName.c_str(), 0);
    file.temporaryName.clear();
    if (written) removeStaleTemporaries(folder);
    return written;
}

void outputFileAbandon(OutputFile& file) {
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
    if (!file.inPlace && !file.unnamed && !file.temporaryName.empty()) {
        unlinkat(file.target.folder->descriptor, file.temporaryName.c_str(), 0);
    }
    file.writtenPath.clear();
    file.temporaryName.clear();
}
