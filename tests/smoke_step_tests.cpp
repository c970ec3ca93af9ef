// The production smoke step against the plain reference: every byte of the destination,
// for buffers of several kinds and a table of wind shifts (inside the safe range and
// outside it), on every instruction set this processor can run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "raster/raster.h"
#include "raster/smoke_step_targets.h"

namespace {

constexpr std::int16_t kWindShifts[] = {0,     1,     -1,     319,  -319, 320,  -320,
                                        321,   -321,  639,    -639, 640,  -640, 6400,
                                        -6400, 32767, -32768, 960,  -961, 12345};

// A destination pattern that no smoke step produces, so that an unwritten byte shows.
constexpr std::uint8_t kUntouched = 0xA5;

enum class Fill { random, edgeValues, all255, sparseDots, allZero };

const char* fillName(Fill fill) {
    switch (fill) {
        case Fill::random:
            return "random";
        case Fill::edgeValues:
            return "edgeValues";
        case Fill::all255:
            return "all255";
        case Fill::sparseDots:
            return "sparseDots";
        case Fill::allZero:
            return "allZero";
    }
    return "?";
}

void fillSource(FrameBuffer& source, Fill fill, unsigned seed) {
    std::mt19937 random(seed);
    switch (fill) {
        case Fill::random:
            for (auto& byte : source.pixel) byte = static_cast<std::uint8_t>(random());
            break;
        case Fill::edgeValues: {
            // The values around the fade's threshold and the top of the range.
            constexpr std::uint8_t values[] = {0, 1, 2, 3, 255};
            for (auto& byte : source.pixel) byte = values[random() % 5];
            break;
        }
        case Fill::all255:
            std::memset(source.pixel, 255, kFrameBytes);
            break;
        case Fill::sparseDots:
            std::memset(source.pixel, 0, kFrameBytes);
            for (int i = 0; i < 300; ++i) source.pixel[random() % kFrameBytes] = 255;
            // The first and last bytes are read only at the extreme wind shifts.
            source.pixel[0] = 255;
            source.pixel[kFrameBytes - 1] = 255;
            break;
        case Fill::allZero:
            std::memset(source.pixel, 0, kFrameBytes);
            break;
    }
}

// First offset at which two destinations differ, or -1.
int firstDifference(const FrameBuffer& expected, const FrameBuffer& actual) {
    for (int i = 0; i < kFrameBytes; ++i) {
        if (expected.pixel[i] != actual.pixel[i]) return i;
    }
    return -1;
}

struct Buffers {
    std::unique_ptr<FrameBuffer> source = std::make_unique<FrameBuffer>();
    std::unique_ptr<FrameBuffer> expected = std::make_unique<FrameBuffer>();
    std::unique_ptr<FrameBuffer> actual = std::make_unique<FrameBuffer>();
};

// Runs both steps on every fill and wind shift; reports the first mismatch of each case.
void expectProductionMatchesReference(const std::string& target) {
    Buffers buffers;
    constexpr Fill fills[] = {Fill::random, Fill::edgeValues, Fill::all255, Fill::sparseDots,
                              Fill::allZero};
    unsigned seed = 1;
    for (Fill fill : fills) {
        for (std::int16_t wind : kWindShifts) {
            fillSource(*buffers.source, fill, seed++);
            std::memset(buffers.expected->pixel, kUntouched, kFrameBytes);
            std::memset(buffers.actual->pixel, kUntouched, kFrameBytes);
            smokeStepReference(*buffers.source, *buffers.expected, wind);
            smokeStep(*buffers.source, *buffers.actual, wind);
            const int at = firstDifference(*buffers.expected, *buffers.actual);
            EXPECT_EQ(at, -1) << target << ", " << fillName(fill) << " source, wind " << wind
                              << ": offset " << at << " is "
                              << int{buffers.actual->pixel[at < 0 ? 0 : at]} << ", expected "
                              << int{buffers.expected->pixel[at < 0 ? 0 : at]};
        }
    }
}

class SmokeStepOnEveryTarget : public testing::Test {
protected:
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

TEST_F(SmokeStepOnEveryTarget, MatchesReferenceBitForBit) {
    const std::vector<std::int64_t> targets = smokeStepTargets();
    ASSERT_FALSE(targets.empty());
    for (std::int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        const std::string name = hwy::TargetName(target);
        // The step must really run on the forced target, or this test proves nothing.
        ASSERT_EQ(std::string(smokeStepTargetName()), name);
        expectProductionMatchesReference(name);
    }
}

TEST_F(SmokeStepOnEveryTarget, IncludesAVectorTargetOnX86) {
#if defined(__x86_64__)
    // Every x86-64 processor has at least SSE2; the step is built for SSSE3 and up, which
    // every x86-64 processor of the last fifteen years has.
    bool vector = false;
    for (std::int64_t target : smokeStepTargets()) {
        vector = vector || (target != HWY_EMU128 && target != HWY_SCALAR);
    }
    EXPECT_TRUE(vector);
#else
    GTEST_SKIP() << "not an x86-64 build";
#endif
}

TEST(SmokeStep, WritesOnlyTheVisibleBand) {
    Buffers buffers;
    fillSource(*buffers.source, Fill::random, 99);
    for (std::int16_t wind : {std::int16_t{0}, std::int16_t{639}, std::int16_t{-640}}) {
        std::memset(buffers.actual->pixel, kUntouched, kFrameBytes);
        smokeStep(*buffers.source, *buffers.actual, wind);
        for (int i = 0; i < kVisibleFirstOffset; ++i)
            ASSERT_EQ(buffers.actual->pixel[i], kUntouched);
        for (int i = kVisibleEndOffset; i < kFrameBytes; ++i) {
            ASSERT_EQ(buffers.actual->pixel[i], kUntouched);
        }
    }
}

TEST(SmokeStep, LeavesTheSourceUnchanged) {
    Buffers buffers;
    fillSource(*buffers.source, Fill::random, 7);
    std::memcpy(buffers.expected->pixel, buffers.source->pixel, kFrameBytes);
    smokeStep(*buffers.source, *buffers.actual, 321);
    smokeStep(*buffers.source, *buffers.actual, 6400);
    EXPECT_EQ(firstDifference(*buffers.expected, *buffers.source), -1);
}

// The documented cases, on the production step directly.
TEST(SmokeStep, SingleDotSpreadsToItsEightNeighbours) {
    Buffers buffers;
    std::memset(buffers.source->pixel, 0, kFrameBytes);
    constexpr int dot = 100 * kScreenWidth + 150;
    buffers.source->pixel[dot] = 255;
    smokeStep(*buffers.source, *buffers.actual, 0);
    for (int d : {-321, -320, -319, -1, 1, 319, 320, 321}) {
        EXPECT_EQ(buffers.actual->pixel[dot + d], 29) << "offset " << d;
    }
    EXPECT_EQ(buffers.actual->pixel[dot], 0);
}

TEST(SmokeStep, FadeStopsAtTwoAndThreeBecomesOne) {
    Buffers buffers;
    for (auto [level, expected] : {std::pair{2, 2}, std::pair{3, 1}, std::pair{255, 253}}) {
        std::memset(buffers.source->pixel, level, kFrameBytes);
        smokeStep(*buffers.source, *buffers.actual, 0);
        for (int p = kVisibleFirstOffset; p < kVisibleEndOffset; ++p) {
            ASSERT_EQ(buffers.actual->pixel[p], expected) << "level " << level << ", offset " << p;
        }
    }
}

}  // namespace
