// The tick counter: 18.2 ticks per second from a monotonic clock, starting from the
// ticks since local midnight and never restarting while the program runs.
#include <time.h>

#include "platform/platform.h"

namespace {

constexpr double kTicksPerSecond = 18.2;

struct TickOrigin {
    double secondsSinceMidnight = 0;
    double monotonicStart = 0;
};

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const TickOrigin& tickOrigin() {
    static const TickOrigin origin = [] {
        TickOrigin o;
        time_t wall = time(nullptr);
        tm local{};
        localtime_r(&wall, &local);
        o.secondsSinceMidnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
        o.monotonicStart = monotonicSeconds();
        return o;
    }();
    return origin;
}

}  // namespace

std::uint32_t platformReadTicks() {
    const TickOrigin& origin = tickOrigin();
    double seconds = origin.secondsSinceMidnight + (monotonicSeconds() - origin.monotonicStart);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * kTicksPerSecond));
}
