// Files around the show on Windows: modification stamps for the watched script, whole files
// read for drawings and reloads, the private scratch file that a reloaded script is read
// from, and a monotonic clock in milliseconds. Paths are UTF-8 and opened wide.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/windows/wide_path.h"

namespace {

// The scratch file: a temporary file of this process's own, removed when the process ends
// the ordinary way (Windows cannot hold a file that has no name, as Linux's memfd does).
std::wstring scratchWidePath;
std::string scratchPath;

void removeScratchFile() {
    if (!scratchWidePath.empty()) DeleteFileW(scratchWidePath.c_str());
}

HANDLE openForInformation(const char* path) {
    // No access asked: the stamp of a file that another program holds open is still read.
    return CreateFileW(widePath(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isDirectory(int descriptor) {
    BY_HANDLE_FILE_INFORMATION information{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return GetFileInformationByHandle(handle, &information) != 0 &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::int64_t platformMilliseconds() {
    return static_cast<std::int64_t>(GetTickCount64());
}

PlatformFileStamp platformFileStamp(const char* path) {
    PlatformFileStamp stamp;
    if (path == nullptr) {
        stamp.lookupError = ENOENT;
        return stamp;
    }
    const HANDLE file = openForInformation(path);
    if (file == INVALID_HANDLE_VALUE) {
        stamp.lookupError = errnoOfWindowsError(GetLastError());
        return stamp;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!known) {
        stamp.lookupError = errnoOfWindowsError(error);
        return stamp;
    }
    stamp.exists = true;
    stamp.device = information.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    stamp.size = static_cast<std::int64_t>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                           information.nFileSizeLow);
    // 100-nanosecond steps.
    const std::uint64_t written =
        (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
        information.ftLastWriteTime.dwLowDateTime;
    stamp.modifiedNs = static_cast<std::int64_t>(written) * 100;
    return stamp;
}

bool platformNameTaken(const char* path) {
    if (GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool platformReadFileBytes(const char* path, std::size_t limit, std::string& bytes,
                           std::string& error) {
    bytes.clear();
    // "-" is standard input, through a copy of its descriptor that is closed as any other.
    // A program started without one (from Explorer) has no descriptor, or one without a
    // handle: worded as for a script read from there.
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int input = standardInput ? _fileno(stdin) : -1;
    if (standardInput && (input < 0 || _get_osfhandle(input) == -1)) {
        error = "standard input is closed";
        return false;
    }
    const int descriptor =
        standardInput ? _dup(input) : _wopen(widePath(path).c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        // A folder cannot be opened at all on Windows: said as elsewhere.
        const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
        const bool folder = !standardInput && attributes != INVALID_FILE_ATTRIBUTES &&
                            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        error = std::strerror(folder ? EISDIR : errno);
        return false;
    }
    if (standardInput) _setmode(descriptor, _O_BINARY);
    if (isDirectory(descriptor)) {
        error = std::strerror(EISDIR);
        _close(descriptor);
        return false;
    }
    static char chunk[1 << 16];
    for (;;) {
        const int got = _read(descriptor, chunk, sizeof chunk);
        if (got < 0) {
            error = std::strerror(errno);
            _close(descriptor);
            return false;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            error = "larger than " + std::to_string(limit) + " bytes";
            _close(descriptor);
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    _close(descriptor);
    return true;
}

const char* platformWriteScratchFile(const std::string& bytes, std::string& error) {
    if (scratchWidePath.empty()) {
        wchar_t folder[MAX_PATH + 1] = {};
        wchar_t name[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"sdr", 0, name) == 0) {
            error = std::string("cannot make a scratch file: ") +
                    std::strerror(errnoOfWindowsError(GetLastError()));
            return nullptr;
        }
        scratchWidePath = name;
        scratchPath = utf8Text(name);
        std::atexit(removeScratchFile);
    }
    const HANDLE file = CreateFileW(scratchWidePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    bool written = file != INVALID_HANDLE_VALUE;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        DWORD count = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        written = WriteFile(file, bytes.data() + done, piece, &count, nullptr) != 0 && count > 0;
        done += count;
    }
    const DWORD reason = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!written) {
        error = std::string("cannot write the scratch file: ") +
                std::strerror(errnoOfWindowsError(reason));
        return nullptr;
    }
    return scratchPath.c_str();
}
