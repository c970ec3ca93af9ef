// The plain smoke step and the dot stamps, checked against the show's worked values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "raster/raster.h"

namespace {

// Frames are filled with known bytes, passed to a smoke step or to plotDots, and compared with
// values worked out beforehand. The reference step is held to such values directly, while
// smokeStep is held only to equality with the reference, so its test means little if the reference
// tests fail. The smoke tests work on a source and a destination owned by one object; the stamp
// tests draw into a single prepared frame.
struct Buffers {
    std::unique_ptr<FrameBuffer> source = std::make_unique<FrameBuffer>();
    std::unique_ptr<FrameBuffer> destination = std::make_unique<FrameBuffer>();
    // Different fills make it possible to tell bytes that a step wrote from bytes it left alone.
    Buffers(std::uint8_t sourceFill, std::uint8_t destinationFill) {
        std::memset(source->pixel, sourceFill, kFrameBytes);
        std::memset(destination->pixel, destinationFill, kFrameBytes);
    }
};

// Flat offsets in rows of 320 bytes: -321 is one row up and one column left. The centre itself is
// absent, because a pixel does not count toward its own average.
constexpr int kNeighbours[8] = {-321, -320, -319, -1, 1, 319, 320, 321};

// Compares flat offsets without regard to columns, so the neighbour at -1 of a row's first pixel
// is the last pixel of the row above.
bool isNeighbour(int offset, int centre) {
    for (int d : kNeighbours) {
        if (offset == centre + d) return true;
    }
    return false;
}

struct SingleDotCase {
    // Added to a destination offset to find where it samples, so a dot at d glows around d -
    // windShift: with -1, a dot in column 7 glows around column 8.
    std::int16_t windShift;
    int dotOffset;
    int centre;  // the destination offset whose neighbours receive the glow
};

TEST(SmokeReference, SingleHotByteSpreadsIntoItsNeighbours) {
    const SingleDotCase cases[] = {
        {0, 100 * 320 + 160, 100 * 320 + 160},
        // Sampling one row down and one column right: the glow appears up and left.
        {321, 100 * 320 + 160, 100 * 320 + 160 - 321},
        {-1, 50 * 320 + 7, 50 * 320 + 8},
        // A row edge: the flat layout makes the last pixel of a row a neighbour of the
        // first pixel of the next.
        {0, 80 * 320, 80 * 320},
    };
    for (const SingleDotCase& c : cases) {
        Buffers buffers(0, 0);
        buffers.source->pixel[c.dotOffset] = 255;
        smokeStepReference(*buffers.source, *buffers.destination, c.windShift);
        for (int p = 0; p < kFrameBytes; ++p) {
            // One 255 among eight neighbours averages to 255 / 8 = 31, and the fade takes off 2,
            // which leaves 29. The centre stays 0, since its own eight neighbours are all dark.
            const int expected = isNeighbour(p, c.centre) ? 29 : 0;
            // ASSERT stops at the first wrong byte, where EXPECT could report thousands.
            ASSERT_EQ(buffers.destination->pixel[p], expected)
                << "wind " << c.windShift << " offset " << p;
        }
    }
}

struct UniformCase {
    std::uint8_t fill;
    std::uint8_t result;
};

TEST(SmokeReference, UniformSourceFadesByTwoDownToTwo) {
    // Eight equal neighbours average to the fill itself, and 2 is taken off only above 2: 3
    // becomes 1, while 2 stays 2.
    const UniformCase cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 3}, {255, 253}};
    for (const UniformCase& c : cases) {
        Buffers buffers(c.fill, 77);
        smokeStepReference(*buffers.source, *buffers.destination, 0);
        for (int p = 0; p < kFrameBytes; ++p) {
            // The step writes from the first visible offset up to, but not including, the end
            // offset. Outside that band the 77 must survive; it equals none of the results.
            const bool band = p >= kVisibleFirstOffset && p < kVisibleEndOffset;
            ASSERT_EQ(buffers.destination->pixel[p], band ? c.result : 77)
                << "fill " << int(c.fill) << " offset " << p;
        }
    }
}

TEST(SmokeReference, ReadsOnlyInsideTheSourceForAnyWindShift) {
    // The sanitizer build checks the reads; a uniform source gives a uniform result
    // wherever it is sampled.
    for (std::int16_t wind : {-32768, -640, -639, 639, 640, 2 * 320, 32767}) {
        Buffers buffers(80, 0);
        smokeStepReference(*buffers.source, *buffers.destination, wind);
        // The two ends of the band sample nearest the ends of the source. Both must give 80 - 2 =
        // 78.
        EXPECT_EQ(buffers.destination->pixel[kVisibleFirstOffset], 78) << wind;
        EXPECT_EQ(buffers.destination->pixel[kVisibleEndOffset - 1], 78) << wind;
    }
}

TEST(SmokeStep, MatchesTheReference) {
    Buffers buffers(0, 0);
    std::uint32_t seed = 12345;
    for (int p = 0; p < kFrameBytes; ++p) {
        // The fixed seed gives the same picture in every run, and unsigned arithmetic may wrap.
        // The top byte is used because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        buffers.source->pixel[p] = static_cast<std::uint8_t>(seed >> 24);
    }
    for (std::int16_t wind : {0, 1, -1, 321, -639, 639, 700, -32768}) {
        FrameBuffer expected;
        // The destination still holds the result for the previous wind. The reference starts from
        // a copy of it, so that bytes which neither step writes compare equal.
        std::memcpy(expected.pixel, buffers.destination->pixel, kFrameBytes);
        smokeStepReference(*buffers.source, expected, wind);
        smokeStep(*buffers.source, *buffers.destination, wind);
        ASSERT_EQ(std::memcmp(expected.pixel, buffers.destination->pixel, kFrameBytes), 0) << wind;
    }
}

// ---------------------------------------------------------------------------------------
// Dot stamps

std::vector<int> writtenOffsets(const FrameBuffer& buffer) {
    // The frame must have been cleared to 0 beforehand. Offsets are collected in ascending order,
    // so they can be compared with a sorted list.
    std::vector<int> offsets;
    for (int p = 0; p < kFrameBytes; ++p) {
        if (buffer.pixel[p] != 0) {
            // ASSERT cannot be used in a function that returns a value.
            EXPECT_EQ(buffer.pixel[p], 255) << p;
            offsets.push_back(p);
        }
    }
    return offsets;
}

TEST(PlotDots, StampsA3By3BlockOf255) {
    PointList points;
    points.screenX[0] = 10;
    points.screenY[0] = 6;
    points.count = 1;
    auto buffer = std::make_unique<FrameBuffer>();
    std::memset(buffer->pixel, 0, kFrameBytes);
    plotDots(points, *buffer);
    // The centre is 6 * 320 + 10 = 1930; the rows above and below lie 320 bytes away, around 1610
    // and 2250.
    const std::vector<int> expected = {1609, 1610, 1611, 1929, 1930, 1931, 2249, 2250, 2251};
    EXPECT_EQ(writtenOffsets(*buffer), expected);
}

TEST(PlotDots, EmptyListLeavesTheBufferUnchanged) {
    PointList points;
    points.screenX[0] = 100;  // written but not counted
    points.screenY[0] = 100;
    auto buffer = std::make_unique<FrameBuffer>();
    // 5 is neither the 255 of a stamp nor a cleared 0, so either kind of write would show.
    std::memset(buffer->pixel, 5, kFrameBytes);
    plotDots(points, *buffer);
    for (int p = 0; p < kFrameBytes; ++p) ASSERT_EQ(buffer->pixel[p], 5) << p;
}

TEST(PlotDots, OverlappingStampsGiveTheSameImageInEitherOrder) {
    auto first = std::make_unique<FrameBuffer>();
    auto second = std::make_unique<FrameBuffer>();
    std::memset(first->pixel, 0, kFrameBytes);
    std::memset(second->pixel, 0, kFrameBytes);
    PointList forward;
    forward.screenX[0] = 100, forward.screenY[0] = 50;
    forward.screenX[1] = 101, forward.screenY[1] = 50;
    forward.count = 2;
    PointList backward;
    backward.screenX[0] = 101, backward.screenY[0] = 50;
    backward.screenX[1] = 100, backward.screenY[1] = 50;
    backward.count = 2;
    plotDots(forward, *first);
    plotDots(backward, *second);
    EXPECT_EQ(std::memcmp(first->pixel, second->pixel, kFrameBytes), 0);
    // The union covers columns 99 to 102 in three rows: 18 stamped bytes less the 6 that both
    // stamps share.
    EXPECT_EQ(writtenOffsets(*first).size(), 12u);
}

TEST(PlotDots, PointsOffTheFrameWriteNothingOutsideIt) {
    // Only the sequencer's clipping keeps points on screen; points from elsewhere must
    // still not write outside the buffer (the sanitizer build checks the writes).
    PointList points;
    const std::int16_t positions[][2] = {{0, 0},         {319, 199},    {-1, -1},
                                         {32767, 32767}, {-32768, 200}, {0, -32768}};
    for (const auto& position : positions) {
        points.screenX[points.count] = position[0];
        points.screenY[points.count] = position[1];
        points.count += 1;
    }
    auto buffer = std::make_unique<FrameBuffer>();
    std::memset(buffer->pixel, 0, kFrameBytes);
    plotDots(points, *buffer);
    // Both corner pixels must be set although a stamp centred there reaches past the frame. The
    // point (319, 199) lies at 199 * 320 + 319 = 63999, the last byte.
    EXPECT_EQ(buffer->pixel[0], 255);
    EXPECT_EQ(buffer->pixel[kFrameBytes - 1], 255);
}

}  // namespace
