// Background work beside the show: one job at a time on a thread of its own, which gets no
// signals (they stay with the show's thread, whose waits they cut short) and which is
// never joined: the show's thread only asks whether it is done, so that it never waits
// for it, and the process may end while a cancelled job is still winding down.
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>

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

void* runJob(void*) {
    onJobThread = true;
    pending.run(pending.data);
    running.store(false, std::memory_order_release);
    return nullptr;
}

}  // namespace

bool platformStartBackgroundJob(void (*job)(void* data), void* data) {
    if (running.load(std::memory_order_acquire)) return false;
    pending = {job, data};
    cancelRequested.store(false);
    running.store(true, std::memory_order_release);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // The new thread inherits the mask in force while it is created: everything blocked.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, runJob, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    if (!started) running.store(false);
    return started;
}

bool platformBackgroundJobDone() {
    return !running.load(std::memory_order_acquire);
}

void platformCancelBackgroundJob() {
    cancelRequested.store(true);
}

bool platformWaitForBackgroundJob(int milliseconds) {
    constexpr long kPollNs = 1'000'000;
    for (int waited = 0; !platformBackgroundJobDone(); ++waited) {
        if (waited >= milliseconds) return false;
        const timespec pause{0, kPollNs};
        nanosleep(&pause, nullptr);
    }
    return true;
}

bool backgroundJobCancelled() {
    return onJobThread && cancelRequested.load(std::memory_order_relaxed);
}
