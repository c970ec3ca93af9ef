// Trials: rehearsals of a stretch of the program that leave the machine as it is. The
// console, the video modes and the end of the process ask activeTrial() before they act.
// A trial belongs to the thread that began it: the show's own text and errors, written by
// another thread meanwhile, still reach the console.
#include "platform/platform_internal.h"

namespace {

thread_local PlatformTrial* trial = nullptr;

}  // namespace

void platformBeginTrial(PlatformTrial* newTrial) {
    trial = newTrial;
}

void platformEndTrial() {
    trial = nullptr;
}

PlatformTrial* activeTrial() {
    return trial;
}
