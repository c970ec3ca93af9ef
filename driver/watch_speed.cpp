// The speed keys' arithmetic, apart from the loop so that it can be tested alone.
#include "driver/watch_speed.h"

#include <cmath>

// Show time is a closed sum, earlierTicks, plus the open stretch since the last change at the
// current factor; a speed change first moves that stretch into the sum.
void startWatchSpeed(WatchSpeed& speed, std::uint32_t nowTicks) {
    speed = WatchSpeed{};
    speed.since = nowTicks;
}

namespace {

// What one tick since the last change counts for.
double countedFactor(const WatchSpeed& speed) {
    return speed.paused ? 0.0 : watchSpeedFactor(speed);
}

// Folds the ticks since the last change into earlierTicks.
void foldTicks(WatchSpeed& speed, std::uint32_t nowTicks) {
    speed.earlierTicks += static_cast<double>(nowTicks - speed.since) * countedFactor(speed);
    speed.since = nowTicks;
}

}  // namespace

bool changeWatchSpeed(WatchSpeed& speed, int steps, std::uint32_t nowTicks) {
    const int shift = speed.shift + steps;
    if (shift < kSlowestSpeedShift || shift > kFastestSpeedShift) return false;
    foldTicks(speed, nowTicks);
    speed.shift = shift;
    return true;
}

void pauseWatchSpeed(WatchSpeed& speed, bool paused, std::uint32_t nowTicks) {
    foldTicks(speed, nowTicks);
    speed.paused = paused;
}

void restartWatchSpeedCount(WatchSpeed& speed, std::uint32_t nowTicks) {
    speed.earlierTicks = 0;
    speed.since = nowTicks;
}

double watchSpeedFactor(const WatchSpeed& speed) {
    return std::ldexp(1.0, speed.shift);
}

std::uint32_t watchSpeedTicks(const WatchSpeed& speed, std::uint32_t nowTicks) {
    const double ticks =
        speed.earlierTicks + static_cast<double>(nowTicks - speed.since) * countedFactor(speed);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(ticks)));
}

std::string watchSpeedName(const WatchSpeed& speed) {
    if (speed.shift >= 0) return std::to_string(1 << speed.shift);
    return "1/" + std::to_string(1 << -speed.shift);
}
