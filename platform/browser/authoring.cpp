// The authoring services in a web page, where the page itself is the authoring tool: no
// key does authoring work (the page ends the show with any key, as without --watch), no
// title or file stamp changes, and no picture file or screenshot can be read or written.
// With no second thread, background work runs to its end at once.
#include <time.h>

#include "platform/platform_internal.h"

PlatformKey platformTakeKey() {
    return platformKeyWaiting() ? PlatformKey::letterQ : PlatformKey::none;
}

bool platformEndRequested() {
    return platformKeyWaiting();
}

void platformIdle(int) {}
void platformSetTitle(const std::string&) {}
void platformRefreshDisplay() {}

bool platformSaveScreen(const char*, std::string& error) {
    error = "a web page writes no files";
    return false;
}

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

bool platformLooksLikePng(const std::string&) {
    return false;
}

bool platformDecodePng(const std::string&, PlatformImage&, std::string& error) {
    error = "a web page reads no PNG images";
    return false;
}

bool platformStartBackgroundJob(void (*job)(void* data), void* data) {
    job(data);
    return true;
}

bool platformBackgroundJobDone() {
    return true;
}

void platformCancelBackgroundJob() {}

bool platformWaitForBackgroundJob(int) {
    return true;
}

bool backgroundJobCancelled() {
    return false;
}
