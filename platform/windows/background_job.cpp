// Background work beside the show: one job at a time on a thread of its own, never joined:
// the show's thread only asks whether it is done, so that it never waits for it, and the
// process may end while a cancelled job is still winding down. (Windows sends a process no
// signals, so there is no mask to set up for the thread.)
#include <windows.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/platform_internal.h"

namespace {

struct BackgroundJob {
    void (*run)(void* data) = nullptr;
    void* data = nullptr;
};

BackgroundJob pending;
std::atomic<bool> running{false};
std::atomic<bool> cancelRequested{false};
thread_local bool onJobThread = false;

void runJob() {
    onJobThread = true;
    pending.run(pending.data);
    running.store(false, std::memory_order_release);
}

}  // namespace

bool platformStartBackgroundJob(void (*job)(void* data), void* data) {
    if (running.load(std::memory_order_acquire)) return false;
    pending = {job, data};
    cancelRequested.store(false);
    running.store(true, std::memory_order_release);
    try {
        std::thread(runJob).detach();
    } catch (const std::system_error&) {
        running.store(false);
        return false;
    }
    return true;
}

bool platformBackgroundJobDone() {
    return !running.load(std::memory_order_acquire);
}

void platformCancelBackgroundJob() {
    cancelRequested.store(true);
}

bool platformWaitForBackgroundJob(int milliseconds) {
    for (int waited = 0; !platformBackgroundJobDone(); ++waited) {
        if (waited >= milliseconds) return false;
        Sleep(1);
    }
    return true;
}

bool backgroundJobCancelled() {
    return onJobThread && cancelRequested.load(std::memory_order_relaxed);
}
