// Checking, writing and putting in place the show's output files on Windows, by the same
// rules as on Linux (capture/output_file.h): the target is resolved once, at the check (a
// symbolic link or junction there is followed then), its folder is held open without
// delete sharing, so that it can be neither renamed nor removed during the show, and the
// file is written as a new file in that folder and moved under the target's name
// (MoveFileEx) only when it is complete, and only while the name still holds what the
// check found: a link or another file put there during the show is never written through
// nor replaced. The NUL device is written in place.
#include "platform/capture/output_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/windows/wide_path.h"

namespace {

// The temporary file's name carries the process's number, so that a later run can tell
// the file of a crashed run from one being written.
constexpr std::wstring_view kTemporaryPrefix = L".smokedots-";
constexpr std::size_t kLongestName = 255;  // NTFS's limit of one name

bool isSlash(char c) {
    return c == '/' || c == '\\';
}

std::size_t lastSlash(const std::string& path) {
    return path.find_last_of("/\\");
}

std::string lowerCaseExtension(const std::string& path) {
    const std::size_t slash = lastSlash(path);
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

bool isNullDevice(const std::string& path) {
    return _stricmp(path.c_str(), "NUL") == 0 || _stricmp(path.c_str(), "\\\\.\\NUL") == 0;
}

bool fail(std::string& error, int number) {
    error = std::strerror(number);
    return false;
}

bool failWindows(std::string& error) {
    return fail(error, errnoOfWindowsError(GetLastError()));
}

// The identity of an open file: volume serial number and file index.
bool identityOf(HANDLE file, std::uint64_t& device, std::uint64_t& inode, DWORD* attributes) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information) == 0) return false;
    device = information.dwVolumeSerialNumber;
    inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    if (attributes != nullptr) *attributes = information.dwFileAttributes;
    return true;
}

// Opens a name for its identity only; followLinks false looks at a link itself.
HANDLE openForIdentity(const std::wstring& path, bool followLinks) {
    return CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

// The final path of an open file or folder, in the form \\?\C:\... that Windows gives
// (the wide calls take it at any length; messages name the path the user gave).
std::wstring finalPathOf(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED);
    }
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    return path;
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

std::wstring temporaryName() {
    static unsigned counter = 0;
    const unsigned mixed = (++counter * 2654435761u) ^ static_cast<unsigned>(GetTickCount64());
    wchar_t name[48];
    std::swprintf(name, sizeof name / sizeof name[0], L"%ls%lu-%06x", kTemporaryPrefix.data(),
                  static_cast<unsigned long>(GetCurrentProcessId()), mixed & 0xffffffu);
    return name;
}

// A new, empty file in the folder under a fresh temporary name.
HANDLE makeTemporary(const OutputFolder& folder, std::wstring& name) {
    const std::wstring path = widePath(folder.path);
    for (int tries = 0; tries < 100; ++tries) {
        name = temporaryName();
        const HANDLE file =
            CreateFileW(joined(path, name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// A file left by a run that was killed while writing: our name pattern, its process gone.
bool staleTemporary(const std::wstring& name) {
    if (name.rfind(kTemporaryPrefix, 0) != 0) return false;
    const std::wstring rest = name.substr(kTemporaryPrefix.size());
    const std::size_t dash = rest.find(L'-');
    if (dash == 0 || dash == std::wstring::npos || dash > 10) return false;
    unsigned long long pid = 0;
    for (wchar_t c : rest.substr(0, dash)) {
        if (c < L'0' || c > L'9') return false;
        pid = pid * 10 + static_cast<unsigned>(c - L'0');
    }
    if (pid == 0 || pid == GetCurrentProcessId() || pid > 0xffffffffull) return false;
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process != nullptr) {
        DWORD code = 0;
        const bool running = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
        CloseHandle(process);
        return !running;
    }
    return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
}

void removeStaleTemporaries(const OutputFolder& folder) {
    const std::wstring path = widePath(folder.path);
    WIN32_FIND_DATAW entry{};
    const HANDLE search =
        FindFirstFileW(joined(path, std::wstring(kTemporaryPrefix) + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                0 &&
            staleTemporary(entry.cFileName)) {
            DeleteFileW(joined(path, entry.cFileName).c_str());
        }
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
}

std::shared_ptr<OutputFolder> openFolder(const std::string& path, OutputFolders& folders,
                                         std::string& error) {
    // Held without delete sharing: nobody can rename it, remove it or put a link in its
    // place while the show runs.
    const HANDLE handle =
        CreateFileW(widePath(path).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failWindows(error);
        return nullptr;
    }
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    DWORD attributes = 0;
    if (!identityOf(handle, device, inode, &attributes)) {
        failWindows(error);
        CloseHandle(handle);
        return nullptr;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(handle);
        fail(error, ENOTDIR);
        return nullptr;
    }
    for (const std::shared_ptr<OutputFolder>& folder : folders) {
        if (folder->device == device && folder->inode == inode) {
            CloseHandle(handle);
            return folder;
        }
    }
    auto folder = std::make_shared<OutputFolder>();
    folder->handle = handle;
    folder->device = device;
    folder->inode = inode;
    const std::wstring final = finalPathOf(handle);
    folder->path = final.empty() ? path : utf8Text(final.c_str());
    folders.push_back(folder);
    return folder;
}

std::wstring targetPath(const OutputTarget& target) {
    return joined(widePath(target.folder->path), widePath(target.name));
}

// What the name holds now, against what the check found: empty when the file may be put
// there (nothing, or the same file), else why not.
std::string changedSinceCheck(const OutputTarget& target) {
    const HANDLE now = openForIdentity(targetPath(target), false);
    if (now == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
        return std::strerror(errnoOfWindowsError(error));
    }
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    DWORD attributes = 0;
    const bool known = identityOf(now, device, inode, &attributes);
    CloseHandle(now);
    if (known && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "it became a symbolic link during the show; nothing was written through it";
    }
    if (!target.existed || !known || device != target.device || inode != target.inode) {
        return "another file took its name during the show and was left as it is";
    }
    return {};
}

// Puts the temporary file under the target's name: never over what was not there at the
// check. MoveFileEx without MOVEFILE_REPLACE_EXISTING fails on a name taken meanwhile; with
// it, a link put there in the last instant is replaced, never written through.
bool moveIntoPlace(const OutputTarget& target, const std::wstring& temporary, std::string& error) {
    error = changedSinceCheck(target);
    if (!error.empty()) return false;
    const std::wstring from = joined(widePath(target.folder->path), temporary);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (target.existed ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(from.c_str(), targetPath(target).c_str(), flags) != 0) return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) {
        error = "another file took its name during the show and was left as it is";
        return false;
    }
    return failWindows(error);
}

}  // namespace

OutputFolder::~OutputFolder() {
    if (handle != nullptr) CloseHandle(static_cast<HANDLE>(handle));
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
    const CaptureFormat format = captureFormatOfName(path);
    if (format != CaptureFormat::unknown) return format;
    return isNullDevice(path) ? fallback : CaptureFormat::unknown;
}

bool outputTargetPrepare(OutputTarget& target, const std::string& path, OutputFolders& folders,
                         std::string& error) {
    target = OutputTarget{};
    target.path = path;
    if (path.empty()) return fail(error, ENOENT);
    if (isNullDevice(path)) {
        target.inPlace = true;
        return true;
    }
    if (isSlash(path.back())) return fail(error, EISDIR);
    const std::wstring wide = widePath(path);
    std::string resolved = path;
    // Something there: a link is followed now, once, to the file it leads to.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(error, EISDIR);
        const HANDLE existing = openForIdentity(wide, true);
        if (existing == INVALID_HANDLE_VALUE) {
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                error = "it is a symbolic link that leads nowhere a file can be written";
                return false;
            }
            return failWindows(error);
        }
        const std::wstring final = finalPathOf(existing);
        CloseHandle(existing);
        if (!final.empty()) resolved = utf8Text(final.c_str());
    } else {
        const DWORD reason = GetLastError();
        if (reason != ERROR_FILE_NOT_FOUND) return fail(error, errnoOfWindowsError(reason));
    }
    const std::size_t slash = lastSlash(resolved);
    const std::string folderPath = slash == std::string::npos ? std::string(".")
                                   : slash == 0 || resolved[slash - 1] == ':'
                                       ? resolved.substr(0, slash + 1)
                                       : resolved.substr(0, slash);
    target.folder = openFolder(folderPath, folders, error);
    if (target.folder == nullptr) return false;
    target.name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    if (widePath(target.name).size() > kLongestName) return fail(error, ENAMETOOLONG);
    const HANDLE existing = openForIdentity(targetPath(target), false);
    if (existing != INVALID_HANDLE_VALUE) {
        DWORD found = 0;
        const bool known = identityOf(existing, target.device, target.inode, &found);
        CloseHandle(existing);
        if (!known) return failWindows(error);
        if ((found & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(error, EISDIR);
        if ((found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            error = "it is a symbolic link that leads nowhere a file can be written";
            return false;
        }
        if ((found & FILE_ATTRIBUTE_READONLY) != 0) return fail(error, EACCES);
        target.existed = true;
    }
    // The folder takes a new file: made and removed.
    std::wstring probe;
    const HANDLE made = makeTemporary(*target.folder, probe);
    if (made == INVALID_HANDLE_VALUE) return failWindows(error);
    CloseHandle(made);
    DeleteFileW(joined(widePath(target.folder->path), probe).c_str());
    return true;
}

OutputIdentity outputTargetIdentity(const OutputTarget& target) {
    if (target.inPlace) return OutputIdentity{0, 0, "NUL"};
    if (target.existed) return OutputIdentity{target.device, target.inode, {}};
    // Names are the same whatever their case on Windows. Lowered as UTF-16: the ANSI call
    // would lower the bytes of UTF-8 as letters of the code page, so that two other names
    // (Ŋ and Ś) came out the same.
    std::wstring name = widePath(target.name);
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    return OutputIdentity{target.folder->device, target.folder->inode, utf8Text(name.c_str())};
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
    return false;
}

bool outputTargetIsFile(const OutputTarget& target, const char* path) {
    const HANDLE file = openForIdentity(widePath(path), true);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    const bool known = identityOf(file, device, inode, nullptr);
    CloseHandle(file);
    return known && device == target.device && inode == target.inode;
}

bool outputTargetIsStandardOutput(const OutputTarget& target) {
    if (target.inPlace) return false;  // NUL takes anything
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE ||
        GetFileType(output) != FILE_TYPE_DISK) {
        return false;
    }
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    return identityOf(output, device, inode, nullptr) && device == target.device &&
           inode == target.inode;
}

bool outputFileOpen(OutputFile& file, const OutputTarget& target, std::string& error) {
    file = OutputFile{};
    file.target = target;
    if (target.inPlace) {
        file.inPlace = true;
        file.writtenPath = target.path;
        file.descriptor = _wopen(L"NUL", _O_WRONLY | _O_BINARY);
        return file.descriptor >= 0 || fail(error, errno);
    }
    std::wstring name;
    const HANDLE made = makeTemporary(*target.folder, name);
    if (made == INVALID_HANDLE_VALUE) return failWindows(error);
    file.descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(made), _O_WRONLY | _O_BINARY);
    if (file.descriptor < 0) {
        CloseHandle(made);
        DeleteFileW(joined(widePath(target.folder->path), name).c_str());
        return fail(error, EMFILE);
    }
    file.temporaryName = utf8Text(name.c_str());
    file.writtenPath = utf8Text(joined(widePath(target.folder->path), name).c_str());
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
        // A full disk may be reported only here.
        if (!file.inPlace && _commit(file.descriptor) != 0) written = fail(error, errno);
        if (_close(file.descriptor) != 0 && written) written = fail(error, errno);
        file.descriptor = -1;
    }
    file.writtenPath.clear();
    if (file.inPlace) return written;
    const std::wstring temporary = widePath(file.temporaryName);
    if (written) written = moveIntoPlace(file.target, temporary, error);
    if (!written) DeleteFileW(joined(widePath(file.target.folder->path), temporary).c_str());
    file.temporaryName.clear();
    if (written) removeStaleTemporaries(*file.target.folder);
    return written;
}

void outputFileAbandon(OutputFile& file) {
    if (file.descriptor >= 0) _close(file.descriptor);
    file.descriptor = -1;
    if (!file.inPlace && !file.temporaryName.empty()) {
        DeleteFileW(
            joined(widePath(file.target.folder->path), widePath(file.temporaryName)).c_str());
    }
    file.writtenPath.clear();
    file.temporaryName.clear();
}
