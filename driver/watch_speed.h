// The speed keys of --watch: the pace as a power of two from a quarter to four times, and
// the show's time counted at that pace, so that the closing report's rate reads as the
// show's own rate whatever speed it was watched at. Time while paused counts nothing.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kSlowestSpeedShift = -2;  // a quarter
inline constexpr int kFastestSpeedShift = 2;   // four times

struct WatchSpeed {
    int shift = 0;            // the speed is 2 to this power
    double earlierTicks = 0;  // ticks before the last change, each counted at its speed
    std::uint32_t since = 0;  // the tick of the last change
    bool paused = false;      // time since the last change counts nothing
};

// Full speed from nowTicks.
void startWatchSpeed(WatchSpeed& speed, std::uint32_t nowTicks);
// Halves (steps -1) or doubles (+1) the speed; false, with nothing changed, at the limit.
bool changeWatchSpeed(WatchSpeed& speed, int steps, std::uint32_t nowTicks);
// Stops (paused) or resumes counting the ticks from nowTicks.
void pauseWatchSpeed(WatchSpeed& speed, bool paused, std::uint32_t nowTicks);
// Counts the ticks afresh from nowTicks, keeping the speed and the pause.
void restartWatchSpeedCount(WatchSpeed& speed, std::uint32_t nowTicks);
// The speed as a factor of the show's pace.
double watchSpeedFactor(const WatchSpeed& speed);
// The ticks since startWatchSpeed, each counted at the speed it went by at (a tick at half
// speed counts half, a paused one nothing), modulo 2^32 as the show's own timing.
std::uint32_t watchSpeedTicks(const WatchSpeed& speed, std::uint32_t nowTicks);
// "1/4", "1/2", "1", "2" or "4".
std::string watchSpeedName(const WatchSpeed& speed);
