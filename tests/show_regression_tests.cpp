// Whole shows run frame by frame through the frame loop's stages. The digests guard the
// combined behaviour of projection, sequencer, stamps and smoke against any change: they
// were taken once from the reviewed implementation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "driver/frame_loop.h"
#include "motion/motion.h"
#include "raster/raster.h"
#include "tests/show_test_support.h"

namespace {

// The buffers are allocated once, as the show does, and cleared for every run.
FrameBuffers& sharedBuffers() {
    static FrameBuffers buffers = [] {
        FrameBuffers allocated;
        allocateFrameBuffers(allocated);
        return allocated;
    }();
    std::memset(buffers.a->pixel, 0, kFrameBytes);
    std::memset(buffers.b->pixel, 0, kFrameBytes);
    return buffers;
}

// Three objects: a ring of 24 dots, a cross on the picture grid, and a square outline
// with depth.
std::unique_ptr<ShowRecords> threeObjectShow() {
    auto show = std::make_unique<ShowRecords>();
    SceneSettings& settings = show->scene.settings;
    settings.renderMode = RenderMode::dot;
    settings.objectCount = 3;
    settings.morphPeriods = 16;
    settings.pitch = 10;
    settings.yaw = 20;
    settings.roll = 250;
    settings.pitchIncrement = 1;
    settings.yawIncrement = 3;
    settings.rollIncrement = -2;
    settings.xSkew = 12;
    settings.ySkew = 9;
    settings.windShift = 1;

    SceneObject& ring = show->scene.objects.slot[0];
    for (int i = 0; i < 24; ++i) {
        addDot(ring, cosTable[i * 256 / 24] * 100 / 256, sinTable[i * 256 / 24] * 100 / 256, 0);
    }
    ring.duration = 30;
    SceneObject& cross = show->scene.objects.slot[1];
    for (int c = 0; c < 25; ++c) addDot(cross, 0, 120 - 10 * c, 0);
    for (int r = 0; r < 25; ++r) {
        if (r != 12) addDot(cross, 10 * r - 120, 0, 0);
    }
    cross.duration = 10;
    SceneObject& square = show->scene.objects.slot[2];
    for (int k = 0; k < 10; ++k) {
        addDot(square, -90 + 20 * k, -90, 40);
        addDot(square, 90, -90 + 20 * k, -40);
        addDot(square, 90 - 20 * k, 90, 40);
        addDot(square, -90, 90 - 20 * k, -40);
    }
    square.duration = 0;
    show->buffers = sharedBuffers();
    return show;
}

struct ShowResult {
    std::uint32_t digest;
    std::int32_t depthMinimum, depthMaximum;
    std::int16_t currentObject;
    std::uint16_t morphStep;
    std::int16_t objectTimer;
};

ShowResult run(ShowRecords& show, int frames) {
    for (int i = 0; i < frames; ++i) runFrame(show);
    const FrameBuffer& newest = newestBuffer(show.buffers, show.state);
    return {fnv1a(newest.pixel, kFrameBytes), show.state.depthMinimum, show.state.depthMaximum,
            show.state.currentObject,         show.state.morphStep,    show.state.objectTimer};
}

TEST(ShowRegression, ThreeObjectsRotatingMorphingWithWind) {
    auto show = threeObjectShow();
    const ShowResult result = run(*show, 400);
    EXPECT_EQ(show->state.frameCount, 400u);
    EXPECT_EQ(result.digest, 3645463054u);
    EXPECT_EQ(result.depthMinimum, -480);
    EXPECT_EQ(result.depthMaximum, -221);
    // A round of the show is 31 + 15, 11 + 15 and 1 + 15 frames: frame 400 is the 48th
    // of the fifth round, the second static frame of the cross.
    EXPECT_EQ(result.currentObject, 1);
    EXPECT_EQ(result.morphStep, 0);
    EXPECT_EQ(result.objectTimer, 2);
    // The trails reach the screen: the newest buffer holds a good amount of glow.
    const FrameBuffer& newest = newestBuffer(show->buffers, show->state);
    int glowing = 0;
    for (int p = 0; p < kFrameBytes; ++p) glowing += newest.pixel[p] > 2 ? 1 : 0;
    EXPECT_GT(glowing, 1000);
}

TEST(ShowRegression, WithoutDotModeTheScreenStaysBlackButTheShowRuns) {
    auto show = threeObjectShow();
    show->scene.settings.renderMode = RenderMode::polygons;
    const ShowResult result = run(*show, 400);
    const FrameBuffer& newest = newestBuffer(show->buffers, show->state);
    for (int p = 0; p < kFrameBytes; ++p) ASSERT_EQ(newest.pixel[p], 0) << p;
    // The sequencer and the depth extremes went on as in the drawn show.
    auto drawn = threeObjectShow();
    const ShowResult drawnResult = run(*drawn, 400);
    EXPECT_EQ(result.depthMinimum, drawnResult.depthMinimum);
    EXPECT_EQ(result.depthMaximum, drawnResult.depthMaximum);
    EXPECT_EQ(result.currentObject, drawnResult.currentObject);
}

TEST(ShowRegression, ExtremeSettingsStayWithinTheBuffers) {
    // Values a script cannot give in full, set directly: the largest skews, offsets,
    // increments, wind shift and coordinates. The sanitizer build checks every access and
    // every operation; the point list never grows beyond its lists.
    auto show = std::make_unique<ShowRecords>();
    SceneSettings& settings = show->scene.settings;
    settings.renderMode = RenderMode::dot;
    settings.objectCount = 2;
    settings.morphPeriods = 7;
    settings.xSkew = 32767;
    settings.ySkew = -32768;
    settings.screenOffsetX = -32768;
    settings.screenOffsetY = 32767;
    settings.pitchIncrement = 32767;
    settings.yawIncrement = -32768;
    settings.rollIncrement = 12345;
    settings.windShift = 32767;
    for (int slot = 0; slot < 2; ++slot) {
        SceneObject& object = show->scene.objects.slot[slot];
        for (int i = 0; i < kMaxDotsPerPicture; ++i) {
            const int sign = (i + slot) % 2 == 0 ? 1 : -1;
            addDot(object, sign * 32767, -sign * 32768, sign * (i * 113 % 32768));
        }
    }
    show->buffers = sharedBuffers();
    for (int i = 0; i < 60; ++i) {
        runFrame(*show);
        ASSERT_LE(show->points.count, kSlotCapacity);
    }
}

}  // namespace
