// Files around the show in a web page, where the page itself is the authoring tool: no
// file stamp changes, no drawing is read and there is no scratch file; the clock in
// milliseconds is the monotonic one.
#include <time.h>

#include "platform/platform_internal.h"

std::int64_t platformMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

PlatformFileStamp platformFileStamp(const char*) {
    return {};
}

bool platformNameTaken(const char*) {
    return false;  // a page writes no files: platformSaveScreen says so
}

bool platformReadFileBytes(const char*, std::size_t, std::string& bytes, std::string& error) {
    bytes.clear();
    error = "a web page reads no drawings";
    return false;
}

const char* platformWriteScratchFile(const std::string&, std::string& error) {
    error = "a web page has no scratch file";
    return nullptr;
}
