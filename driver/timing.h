// Frame timing in BIOS ticks and the closing report.
#pragma once

#include <cstdint>

#include "common/records.h"

inline constexpr double kTicksPerSecond = 18.2;

// Zeroes the frame count and the elapsed ticks and records the start tick.
void startTiming(ShowState& state, std::uint32_t nowTicks);
// Elapsed ticks since the start, modulo 2^32.
void stopTiming(ShowState& state, std::uint32_t nowTicks);
// Frames per second over the timed show; 0 when no tick has elapsed.
double framesPerSecond(const ShowState& state);
// Prints the frame rate and the depth extremes at their places on the text screen.
void reportResults(const ShowState& state);
