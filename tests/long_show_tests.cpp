// What a long show relies on: the angles wrap (reduced to a turn whenever a point is
// projected, at 16 bits while nothing is projected), the object timer and the 32-bit frame
// counter wrap, and none of it disturbs the frames. The million-frame run itself, with its
// memory, is tools/long-show.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/frame_loop.h"
#include "motion/motion.h"
#include "raster/raster.h"
#include "tests/show_test_support.h"

namespace {

constexpr int kAngleUnitsPerTurn = 256;
constexpr int kSixteenBitCycle = 65536;

struct Frame {
    std::vector<std::int16_t> x;
    std::vector<std::int16_t> y;
    bool operator==(const Frame&) const = default;
};

std::unique_ptr<ShowRecords> spinningShow() {
    auto show = std::make_unique<ShowRecords>();
    SceneSettings& settings = show->scene.settings;
    settings.renderMode = RenderMode::dot;
    settings.objectCount = 1;
    settings.xSkew = 10;
    settings.ySkew = 10;
    settings.rollIncrement = 5;
    settings.yawIncrement = -3;  // a negative increment through the reduction too
    settings.pitchIncrement = 7;
    SceneObject& object = show->scene.objects.slot[0];
    const std::int16_t coordinates[][2] = {{-120, 120}, {0, 0}, {50, -70}, {120, -120}};
    for (const auto& xy : coordinates) addDot(object, xy[0], xy[1]);
    object.duration = 32767;  // the timer wraps to -32768 and the object stays for ever
    return show;
}

Frame staticFrame(ShowRecords& show) {
    buildStaticFrame(show.scene.settings, show.state, show.scene.objects, show.points);
    advanceObjectTimer(show.scene.settings, show.state, show.scene.objects);
    return Frame{{show.points.screenX, show.points.screenX + show.points.count},
                 {show.points.screenY, show.points.screenY + show.points.count}};
}

TEST(LongShow, FramesRepeatEveryTurnAcrossTheSixteenBitCycle) {
    auto show = spinningShow();
    std::vector<Frame> firstTurn;
    std::size_t pointsShown = 0;
    for (int frame = 0; frame < kAngleUnitsPerTurn; ++frame) {
        firstTurn.push_back(staticFrame(*show));
        pointsShown += firstTurn.back().x.size();
    }
    ASSERT_GT(pointsShown, 2u * kAngleUnitsPerTurn);  // most points stay on the screen
    // Past the object timer's and the angles' 16-bit wrap, and a bit more.
    for (int frame = kAngleUnitsPerTurn; frame < 2 * kSixteenBitCycle + 300; ++frame) {
        const Frame shown = staticFrame(*show);
        ASSERT_EQ(shown, firstTurn[frame % kAngleUnitsPerTurn]) << "frame " << frame;
        ASSERT_EQ(show->state.morphStep, 0) << "frame " << frame;
        ASSERT_GE(show->scene.settings.roll, 0);
        ASSERT_LT(show->scene.settings.roll, kAngleUnitsPerTurn + 5);
    }
}

TEST(LongShow, AnglesWithoutPointsWrapAtSixteenBits) {
    ShowRecords show;
    SceneSettings& settings = show.scene.settings;
    settings.objectCount = 1;
    settings.rollIncrement = 32767;
    settings.yawIncrement = 3;
    settings.pitchIncrement = -1;
    show.scene.objects.slot[0].duration = 32767;  // no dots: nothing reduces the angles
    for (int frame = 1; frame <= kSixteenBitCycle; ++frame) {
        buildStaticFrame(settings, show.state, show.scene.objects, show.points);
        advanceObjectTimer(settings, show.state, show.scene.objects);
        if (frame == 2) {
            EXPECT_EQ(settings.roll, -2);  // 2 * 32767 in 16 bits
            EXPECT_EQ(settings.pitch, -2);
        }
    }
    // A whole cycle of 65,536 frames brings every angle back.
    EXPECT_EQ(settings.roll, 0);
    EXPECT_EQ(settings.yaw, 0);
    EXPECT_EQ(settings.pitch, 0);
}

TEST(LongShow, FrameCounterWrapsAtThirtyTwoBits) {
    auto show = std::make_unique<ShowRecords>(*spinningShow());
    allocateFrameBuffers(show->buffers);
    show->state.frameCount = 0xffffffffu;
    runFrame(*show);
    EXPECT_EQ(show->state.frameCount, 0u);
    runFrame(*show);
    EXPECT_EQ(show->state.frameCount, 1u);
    std::free(show->buffers.a);
    std::free(show->buffers.b);
}

}  // namespace
