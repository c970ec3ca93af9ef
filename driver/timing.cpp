// Frame timing in BIOS ticks and the closing report on the text screen.
#include "driver/timing.h"

#include "platform/platform.h"

namespace {

constexpr int kReportColumn = 40;
constexpr int kHeadingRow = 5;
constexpr int kRuleRow = 6;
constexpr int kRateRow = 7;

}  // namespace

void startTiming(ShowState& state, std::uint32_t nowTicks) {
    state.frameCount = 0;
    state.elapsedTicks = 0;
    state.startTicks = nowTicks;
}

void stopTiming(ShowState& state, std::uint32_t nowTicks) {
    state.elapsedTicks = nowTicks - state.startTicks;  // modulo 2^32
}

double framesPerSecond(const ShowState& state) {
    // A show that ended within its first tick has no measurable time: its rate reads 0.
    if (state.elapsedTicks == 0) return 0.0;
    return static_cast<double>(state.frameCount) / static_cast<double>(state.elapsedTicks) *
           kTicksPerSecond;
}

void reportResults(const ShowState& state) {
    platformSetVideoMode(kVideoModeText);
    platformSetCursor(kReportColumn, kHeadingRow);
    platformPrint("Frames per second");
    platformSetCursor(kReportColumn, kRuleRow);
    platformPrint("-----------------");
    platformSetCursor(kReportColumn, kRateRow);
    platformPrint("%f", framesPerSecond(state));
    // "high:" labels the depth minimum and "low :" the depth maximum.
    platformPrint("high:%li\n\n", static_cast<long>(state.depthMinimum));
    platformPrint("low :%li", static_cast<long>(state.depthMaximum));
}
