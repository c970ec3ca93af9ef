// Frame timing in ticks and the closing report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/timing.h"

namespace {

std::string reportText(const ShowState& state) {
    ::testing::internal::CaptureStdout();
    reportResults(state);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

TEST(Timing, StartZeroesTheCountsAndStopTakesTheDifference) {
    ShowState state;
    state.frameCount = 99;
    state.elapsedTicks = 99;
    startTiming(state, 1000);
    EXPECT_EQ(state.frameCount, 0u);
    EXPECT_EQ(state.elapsedTicks, 0u);
    EXPECT_EQ(state.startTicks, 1000u);
    stopTiming(state, 1364);
    EXPECT_EQ(state.elapsedTicks, 364u);
}

TEST(Timing, ElapsedTicksWrapAroundModulo2To32) {
    ShowState state;
    startTiming(state, 0xFFFFFF00u);
    stopTiming(state, 0x00000100u);
    EXPECT_EQ(state.elapsedTicks, 512u);
}

struct RateCase {
    const char* name;
    std::uint32_t frames;
    std::uint32_t startTicks, stopTicks;
    const char* rate;
};

class Report : public ::testing::TestWithParam<RateCase> {};

TEST_P(Report, PrintsTheRateThenTheDepthExtremes) {
    const RateCase& c = GetParam();
    ShowState state;
    startTiming(state, c.startTicks);
    state.frameCount = c.frames;
    stopTiming(state, c.stopTicks);
    state.depthMinimum = -470;
    state.depthMaximum = -181;
    EXPECT_EQ(reportText(state), std::string("Frames per second-----------------") + c.rate +
                                     "high:-470\n\nlow :-181");
}

INSTANTIATE_TEST_SUITE_P(Rates, Report,
                         ::testing::Values(
                             // 182 frames in 10 ticks: 18.2 frames per tick, 18.2 ticks per second.
                             RateCase{"OneSecondShow", 182, 0, 10, "331.240000"},
                             RateCase{"NoFramesInSomeTicks", 0, 7, 12, "0.000000"},
                             // Ended within its first tick: nothing to divide by, the rate reads 0.
                             RateCase{"NoTicksElapsed", 0, 5, 5, "0.000000"},
                             RateCase{"FramesButNoTicks", 40, 5, 5, "0.000000"},
                             // A show across the 32-bit wrap of the tick counter: 512 ticks.
                             RateCase{"AcrossTheTickWrap", 1000, 0xFFFFFF00u, 0x00000100u,
                                      "35.546875"},
                             // A counter that restarted below its start gives an elapsed count near
                             // 2^32; the arithmetic is kept as it is.
                             RateCase{"CounterBehindItsStart", 1000, 1000, 0, "0.000004"},
                             // Counts are unsigned: the largest frame count is not read as -1.
                             RateCase{"ManyFrames", 0xFFFFFFFFu, 0, 1, "78168404769.000000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Report, WithoutProjectedPointsShowsTheStartingExtremes) {
    ShowState state;
    startTiming(state, 0);
    stopTiming(state, 1);
    EXPECT_EQ(reportText(state),
              "Frames per second-----------------0.000000high:500000\n\nlow :-500000");
}

TEST(Report, RateIsFramesOverTicksTimesTheTickRate) {
    ShowState state;
    state.frameCount = 7;
    state.elapsedTicks = 3;
    EXPECT_DOUBLE_EQ(framesPerSecond(state), 7.0 / 3.0 * 18.2);
}

}  // namespace
