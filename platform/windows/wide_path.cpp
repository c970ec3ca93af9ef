// UTF-8 and UTF-16 through MultiByteToWideChar and WideCharToMultiByte.
#include "platform/windows/wide_path.h"

#include <windows.h>

#include <cerrno>

std::wstring widePath(const char* utf8) {
    if (utf8 == nullptr || utf8[0] == '\0') return {};
    // A length of -1 makes the call read up to the zero byte and count it, so "abc" measures as 4;
    // with no buffer given it only measures.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    // The terminator was converted along with the text and is cut off here; a std::wstring keeps
    // its own.
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// Goes through a C string, so the text ends at its first zero byte.
std::wstring widePath(const std::string& utf8) {
    return widePath(utf8.c_str());
}

std::string utf8Text(const wchar_t* wide) {
    if (wide == nullptr || wide[0] == L'\0') return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

std::wstring programPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut and the buffer's full size returned, so only a smaller
        // result is whole. From MAX_PATH, 260, the buffer doubles to 520, 1040 and so on.
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Several Windows codes share one errno value, so the result suits messages but cannot tell such
// causes apart; a code not listed becomes EIO.
int errnoOfWindowsError(unsigned long code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        default:
            return EIO;
    }
}
