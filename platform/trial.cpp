// Trials: rehearsals of a stretch of the program that leave the machine as it is. The
// console, the video modes and the end of the process ask activeTrial() before they act.
#include "platform/platform_internal.h"

namespace {

PlatformTrial* trial = nullptr;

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
