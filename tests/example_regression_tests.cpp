// Every example scene, read by the script reader and run frame by frame for a few hundred
// frames, gives the screen and depth extremes kept here. The figures were taken once from
// the reviewed implementation; they guard the whole show (script, motion, smoke, stamps)
// against any change in what it computes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "driver/frame_loop.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"
#include "tests/show_test_support.h"

namespace {

struct ExampleCase {
    const char* scene;
    int frames;
    std::uint32_t screenDigest;  // FNV-1a of the 64,000 bytes of video memory
    std::int32_t depthMinimum;
    std::int32_t depthMaximum;
};

class ExampleRegression : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleRegression, ScreenAndDepthExtremesAfterFrames) {
    const ExampleCase& example = GetParam();
    const std::string path = std::string(SMOKEDOTS_SOURCE_DIR) + "/examples/" + example.scene;
    auto show = std::make_unique<ShowRecords>();
    testing::internal::CaptureStdout();
    readScript(path.c_str(), show->scene);
    testing::internal::GetCapturedStdout();

    allocateFrameBuffers(show->buffers);
    for (int frame = 0; frame < example.frames; ++frame) runFrame(*show);

    EXPECT_EQ(fnv1a(platformVideoMemory(), kFrameBytes), example.screenDigest);
    EXPECT_EQ(show->state.depthMinimum, example.depthMinimum);
    EXPECT_EQ(show->state.depthMaximum, example.depthMaximum);
    EXPECT_EQ(show->state.frameCount, static_cast<std::uint32_t>(example.frames));
    std::free(show->buffers.a);
    std::free(show->buffers.b);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleRegression,
    testing::Values(ExampleCase{"galaxy.scene", 300, 4181000583u, -415, -286},
                    ExampleCase{"heartbeat.scene", 300, 2914148323u, -459, -244},
                    ExampleCase{"letters.scene", 300, 883759643u, -476, -225},
                    ExampleCase{"starfire.scene", 300, 3120410520u, -470, -231},
                    ExampleCase{"tumble.scene", 300, 3570896215u, -491, -210}),
    [](const testing::TestParamInfo<ExampleCase>& info) {
        std::string name = info.param.scene;
        return name.substr(0, name.find('.'));
    });

}  // namespace
