// The clocks behind the tick counter on Windows: the performance counter, and the local
// time of day.
#include "platform/tick_clock.h"

#include <windows.h>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

}  // namespace

std::int64_t tickClockMonotonicNs() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return static_cast<std::int64_t>(value.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // Seconds and the rest apart, so that a long run does not overflow.
    const std::int64_t count = now.QuadPart;
    return count / frequency * kNanosecondsPerSecond +
           count % frequency * kNanosecondsPerSecond / frequency;
}

std::int64_t tickClockSinceLocalMidnightNs() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    const std::int64_t seconds = local.wHour * 3600LL + local.wMinute * 60LL + local.wSecond;
    return seconds * kNanosecondsPerSecond + local.wMilliseconds * kNanosecondsPerMillisecond;
}
