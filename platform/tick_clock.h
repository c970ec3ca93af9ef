// The arithmetic of the tick counter, apart from the clocks that feed it.
#pragma once

#include <cstdint>

// 18.2 ticks per second, as the PC's timer counted them, in exact integer form.
inline constexpr std::int64_t kTicksPerTenSeconds = 182;
inline constexpr std::int64_t kNanosecondsPerDay = 24LL * 60 * 60 * 1'000'000'000;

// The tick count elapsedNs nanoseconds (monotonic) after a start that lay startNs
// nanoseconds after local midnight. The count goes on past midnight instead of starting
// again, and wraps modulo 2^32 as a 32-bit tick register would. Negative inputs count as 0.
std::uint32_t ticksAt(std::int64_t startNs, std::int64_t elapsedNs);

// The clocks behind the counter, from the machine (tick_clock.cpp): nanoseconds of a
// monotonic clock, and of the local time of day now, counted from local midnight.
std::int64_t tickClockMonotonicNs();
std::int64_t tickClockSinceLocalMidnightNs();
