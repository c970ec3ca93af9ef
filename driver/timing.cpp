// Frame timing and the closing report (to be written).
#include "driver/timing.h"

#include "platform/platform.h"

void startTiming(ShowState& state, std::uint32_t nowTicks) {
    state.frameCount = 0;
    state.elapsedTicks = 0;
    state.startTicks = nowTicks;
}

void stopTiming(ShowState& state, std::uint32_t nowTicks) {
    state.elapsedTicks = nowTicks - state.startTicks;
}

void reportResults(const ShowState&) {}
