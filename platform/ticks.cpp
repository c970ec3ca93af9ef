// The tick counter: 18.2 ticks per second from a monotonic clock, starting from the ticks
// since local midnight and never restarting while the program runs, so that a show across
// midnight is timed by its true length. The clocks themselves are the machine's
// (tick_clock.cpp in posix/ and windows/).
#include "platform/platform.h"
#include "platform/tick_clock.h"

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

struct TickOrigin {
    std::int64_t sinceMidnightNs = 0;
    std::int64_t monotonicNs = 0;
};

const TickOrigin& tickOrigin() {
    static const TickOrigin origin = [] {
        const std::int64_t monotonicNs = tickClockMonotonicNs();
        return TickOrigin{tickClockSinceLocalMidnightNs(), monotonicNs};
    }();
    return origin;
}

}  // namespace

std::uint32_t ticksAt(std::int64_t startNs, std::int64_t elapsedNs) {
    const unsigned __int128 totalNs = static_cast<unsigned __int128>(startNs > 0 ? startNs : 0) +
                                      static_cast<unsigned __int128>(elapsedNs > 0 ? elapsedNs : 0);
    const unsigned __int128 ticks = totalNs * kTicksPerTenSeconds /
                                    (10 * static_cast<unsigned __int128>(kNanosecondsPerSecond));
    return static_cast<std::uint32_t>(ticks);
}

std::uint32_t platformReadTicks() {
    const TickOrigin& origin = tickOrigin();
    return ticksAt(origin.sinceMidnightNs, tickClockMonotonicNs() - origin.monotonicNs);
}
