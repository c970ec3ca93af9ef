// Text files read the way DOS text mode read them.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fuzz_hooks.h"
#include "platform/platform.h"

// Reads text files line by line from binary streams, handling carriage returns and Ctrl-Z itself.
// Each opened file goes to the head of the openFiles list, and closing it, alone or with all the
// others, unlinks and frees it, so its pointer must not be used again. The list and openError are
// shared by all calls without a lock.
struct PlatformTextFile {
    std::FILE* stream = nullptr;
    bool ended = false;  // a Ctrl-Z or the end of the file was met
    PlatformTextFile* nextOpen = nullptr;
};

namespace {

constexpr int kCtrlZ = 0x1a;
std::string openError;
PlatformTextFile* openFiles = nullptr;  // every file still open, newest first

}  // namespace

PlatformTextFile* platformOpenTextFile(const char* path) {
    openError.clear();
    if (path == nullptr) {
        openError = "no script was named";
        return nullptr;
    }
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        openError = std::strerror(errno);
        return nullptr;
    }
    // On POSIX systems fopen can open a directory for reading, and only the first read would fail;
    // the test reports it at opening instead.
    struct stat info {};
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        openError = std::strerror(EISDIR);
        return nullptr;
    }
    // The file stays open until the process ends, as the show never closes its script.
    auto* file = new PlatformTextFile{};
    file->stream = stream;
    file->nextOpen = openFiles;
    openFiles = file;
    return file;
}

void platformCloseAllTextFiles() {
    while (openFiles != nullptr) {
        PlatformTextFile* file = openFiles;
        // Taken before the delete, which ends the life of nextOpen.
        openFiles = file->nextOpen;
        std::fclose(file->stream);
        delete file;
    }
}

void platformCloseTextFile(PlatformTextFile* file) {
    if (file == nullptr) return;
    // Walks the pointers that lead to each file, so the newest file needs no case of its own.
    for (PlatformTextFile** link = &openFiles; *link != nullptr; link = &(*link)->nextOpen) {
        if (*link == file) {
            *link = file->nextOpen;
            break;
        }
    }
    std::fclose(file->stream);
    delete file;
}

const char* platformOpenError() {
    // The pointer holds only until the next platformOpenTextFile, which rewrites the string.
    return openError.c_str();
}

// Keeps the line feed and hands out an overlong line in pieces over several calls. "ab\r\ncd"
// gives "ab\n", then "cd", then false. Bytes gather in a local array first, so buffer and
// readLength stay as they were when it returns false.
bool platformReadLine(PlatformTextFile* file, char (&buffer)[kLineBufferSize], int* readLength) {
    if (file == nullptr || file->ended) return false;
    char line[kLineBufferSize];
    int length = 0;
    while (length < kLineBufferSize - 1) {
        int c = std::getc(file->stream);
        if (c == EOF) {
            // A read error drops the part of the line already gathered, unlike the end of the
            // file, which still delivers it.
            if (std::ferror(file->stream)) {
                file->ended = true;
                return false;
            }
            file->ended = true;
            break;
        }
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
