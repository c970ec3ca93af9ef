// Frame buffers, the toggle, the presented band, the smoke step and the dot stamps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "raster/raster.h"

namespace {

struct TwoBuffers {
    std::unique_ptr<FrameBuffer> a = std::make_unique<FrameBuffer>();
    std::unique_ptr<FrameBuffer> b = std::make_unique<FrameBuffer>();
    // Borrows the two buffers; it must stay declared after a and b, since members are initialised
    // in that order.
    FrameBuffers view{a.get(), b.get()};
};

TEST(FrameBuffers, AllocationClearsBothBuffersAndVideoMemory) {
    // Filled with a value other than zero, so the zeros below prove that the allocation cleared
    // it.
    std::memset(platformVideoMemory(), 7, kFrameBytes);
    FrameBuffers buffers;
    allocateFrameBuffers(buffers);
    ASSERT_NE(buffers.a, nullptr);
    ASSERT_NE(buffers.b, nullptr);
    for (int i = 0; i < kFrameBytes; ++i) {
        ASSERT_EQ(buffers.a->pixel[i], 0);
        ASSERT_EQ(buffers.b->pixel[i], 0);
        ASSERT_EQ(platformVideoMemory()[i], 0);
    }
    // The caller owns the buffers and releases them with free, not delete.
    std::free(buffers.a);
    std::free(buffers.b);
}

TEST(FrameBuffers, FirstFrameReadsAWritesBSecondReadsBWritesA) {
    TwoBuffers two;
    std::memset(two.a->pixel, 80, kFrameBytes);  // smoke of 80 everywhere gives 78
    // The buffers differ, so the 78 below shows that a was read; the second pass takes that 78
    // from b down to 76.
    std::memset(two.b->pixel, 0, kFrameBytes);
    ShowState state;
    smokeAndFlip(two.view, state, 0);
    EXPECT_EQ(state.bufferToggle, 1);
    EXPECT_EQ(&newestBuffer(two.view, state), two.b.get());
    EXPECT_EQ(two.b->pixel[kScreenWidth * 100 + 5], 78);
    smokeAndFlip(two.view, state, 0);
    EXPECT_EQ(state.bufferToggle, 0);
    EXPECT_EQ(&newestBuffer(two.view, state), two.a.get());
    EXPECT_EQ(two.a->pixel[kScreenWidth * 100 + 5], 76);
}

TEST(FrameBuffers, PresentCopiesOnlyRowsThreeTo196) {
    // Cleared first, so that a 9 outside the band would betray a byte copied too many. The band
    // includes kVisibleFirstOffset and ends just before kVisibleEndOffset.
    std::memset(platformVideoMemory(), 0, kFrameBytes);
    FrameBuffer frame;
    std::memset(frame.pixel, 9, kFrameBytes);
    presentFrame(frame);
    const std::uint8_t* video = platformVideoMemory();
    for (int i = 0; i < kFrameBytes; ++i) {
        const bool visible = i >= kVisibleFirstOffset && i < kVisibleEndOffset;
        ASSERT_EQ(video[i], visible ? 9 : 0) << "offset " << i;
    }
}

}  // namespace
