// The picture scaler: the vector one against the plain reference, every pixel, at a table
// of output sizes and on every instruction set this processor runs; and the properties of
// the picture itself (4:3 and centred, sharp pixels, mixing only between screen pixels).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "platform/scaler/scaler.h"
#include "platform/scaler/scaler_plan.h"

namespace {

// Runs the picture scaler on 320 x 200 screens and judges the pixels that come out. Images start
// filled with a marker colour, so a written pixel can be told from one left alone, in the row
// padding too. The bit-for-bit test forces one instruction set after another and compares with the
// plain reference, and the changed-area test compares a partial redraw with a full one. The other
// tests hold the rectangle fitting, the axis plan and the colour mixing to values worked out
// beforehand.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr std::uint32_t kUntouched = 0x12345678u;  // a colour no scaler writes by itself

struct Size {
    int width, height;
};

// Odd sizes, 1 x 1, smaller than the screen, the window's usual sizes, much larger, and
// shapes far from 4:3 both ways.
constexpr Size kSizes[] = {{1, 1},       {2, 1},      {1, 3},       {3, 7},       {17, 11},
                           {319, 199},   {320, 200},  {320, 240},   {321, 241},   {333, 250},
                           {640, 480},   {799, 601},  {960, 720},   {1000, 720},  {1280, 960},
                           {1280, 1024}, {1366, 768}, {1920, 1080}, {2560, 1920}, {4099, 3001},
                           {5000, 90},   {90, 5000}};

// Indices lie row by row, so column x of row y is video[y * 320 + x]. A fresh Screen holds zeros
// only, which means each pixel refers to palette entry 0.
struct Screen {
    std::vector<std::uint8_t> video = std::vector<std::uint8_t>(kWidth * kHeight);
    std::uint32_t argb[256] = {};
};

// Random indices and random colours in all four channels, so that every byte of the mix
// is exercised.
Screen randomScreen(unsigned seed) {
    Screen screen;
    // The standard fixes the output of mt19937, so a seed gives the same screen on any platform
    // and a failure can be repeated. Indices are drawn before colours; swapping the loops would
    // change the screen each seed stands for.
    std::mt19937 random(seed);
    for (auto& index : screen.video) index = static_cast<std::uint8_t>(random());
    for (auto& colour : screen.argb) colour = static_cast<std::uint32_t>(random());
    return screen;
}

struct Image {
    int width, height;
    // Counted in pixels, not bytes. It must stay declared above pixels: members are initialised in
    // declaration order, and the size of pixels is computed from it.
    std::ptrdiff_t pitch;
    std::vector<std::uint32_t> pixels;
    Image(int w, int h, int extra)
        : width(w),
          height(h),
          pitch(w + extra),
          pixels(static_cast<std::size_t>(pitch) * h, kUntouched) {}
    // There is no range check. An x from width up to pitch - 1 is allowed and reads the padding of
    // the row.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * pitch + x)]; }
};

// Both images need the same height and pitch, since the index comes from expected alone and is
// used on both. The walk covers the whole pitch, so a scaler that writes into the padding fails
// here as well.
void expectSameImage(const Image& expected, const Image& actual, const std::string& what) {
    for (int y = 0; y < expected.height; ++y) {
        for (std::ptrdiff_t x = 0; x < expected.pitch; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * expected.pitch + x);
            if (expected.pixels[i] != actual.pixels[i]) {
                ADD_FAILURE() << what << ": first difference at (" << x << ", " << y
                              << "): " << std::hex << actual.pixels[i] << ", expected "
                              << expected.pixels[i];
                // One difference is enough: a wrong scaler could otherwise report millions of
                // pixels. ADD_FAILURE does not end the calling test, so the remaining sizes still
                // run.
                return;
            }
        }
    }
}

class ScalerOnEveryTarget : public testing::Test {
protected:
    // A mask of 0 removes the override, so later tests use the real processor's targets again.
    // Doing it here covers a test that an ASSERT ends early.
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

TEST_F(ScalerOnEveryTarget, MatchesReferenceBitForBitAtEverySize) {
    const Screen screen = randomScreen(5);
    const std::vector<std::int64_t> targets = scalerTargets();
    // With an empty list the loop below would run no comparison and the test would still pass.
    ASSERT_FALSE(targets.empty());
    for (std::int64_t target : targets) {
        // The override has to be set before scalePicture is called, because Highway picks the
        // implementation at the call from the targets it believes are supported.
        hwy::SetSupportedTargetsForTest(target);
        const std::string name = hwy::TargetName(target);
        ASSERT_EQ(std::string(scalerTargetName()), name);  // really running on it
        for (const Size& size : kSizes) {
            // A pitch wider than the row: the pixels past it must stay as they were.
            const int extra = size.width % 3;
            // The remainder gives 0, 1 or 2 spare pixels a row: a width of 320 gives 2 and a pitch
            // of 322, while 960 gives none, so its rows touch.
            Image expected(size.width, size.height, extra);
            Image actual(size.width, size.height, extra);
            scalePictureReference(screen.video.data(), screen.argb, size.width, size.height,
                                  expected.pixels.data(), expected.pitch);
            scalePicture(screen.video.data(), screen.argb, size.width, size.height,
                         actual.pixels.data(), actual.pitch);
            expectSameImage(
                expected, actual,
                name + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
        }
    }
}

TEST(Scaler, WritesEveryPixelOfTheOutputAndNoneBesideIt) {
    const Screen screen = randomScreen(9);
    for (const Size& size : {Size{1, 1}, Size{321, 241}, Size{1920, 1080}}) {
        Image image(size.width, size.height, 5);
        scalePicture(screen.video.data(), screen.argb, size.width, size.height, image.pixels.data(),
                     image.pitch);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width + 5; ++x) {
                const bool inside = x < size.width;
                // The comparison works both ways: a pixel of the row that still has the marker
                // fails, and so does one of the 5 spare pixels that has lost it.
                ASSERT_EQ(image.at(x, y) == kUntouched, !inside) << x << ", " << y;
            }
        }
    }
}

// Redrawing a changed area of the screen over the previous frame's picture gives the
// picture of the new frame, and writes only inside the rectangle it returns.
TEST(Scaler, AChangedAreaUpdatesThePicture) {
    const Screen before = randomScreen(11);
    // Bounds are inclusive, columns first, then rows. The areas are the whole screen, the two
    // opposite corner pixels, a band of full rows, two full columns and an inner block, so the
    // edges where there is no neighbour to mix with are reached.
    const ScreenArea areas[] = {{0, 319, 0, 199},  {0, 0, 0, 0},       {319, 319, 199, 199},
                                {0, 319, 57, 120}, {100, 101, 0, 199}, {33, 250, 7, 190}};
    for (const Size& size : {Size{1920, 1080}, Size{1280, 1024}, Size{961, 720}, Size{300, 100}}) {
        for (const ScreenArea& area : areas) {
            Screen after = before;
            // The seed depends on the area alone, for example 7 * 1000 + 250 = 7250 for the last
            // one, so each output size sees the same change.
            std::mt19937 random(static_cast<unsigned>(area.firstRow * 1000 + area.lastColumn));
            for (int y = area.firstRow; y <= area.lastRow; ++y) {
                for (int x = area.firstColumn; x <= area.lastColumn; ++x) {
                    after.video[static_cast<std::size_t>(y * kWidth + x)] =
                        static_cast<std::uint8_t>(random());
                }
            }
            const std::string what =
                std::to_string(size.width) + "x" + std::to_string(size.height) + ", columns " +
                std::to_string(area.firstColumn) + ".." + std::to_string(area.lastColumn) +
                ", rows " + std::to_string(area.firstRow) + ".." + std::to_string(area.lastRow);
            Image expected(size.width, size.height, 0);
            scalePicture(after.video.data(), after.argb, size.width, size.height,
                         expected.pixels.data(), expected.pitch);
            Image updated(size.width, size.height, 0);
            // The old frame must be complete in the buffer first, since the area call below is
            // expected to leave the rest of it standing.
            scalePicture(before.video.data(), before.argb, size.width, size.height,
                         updated.pixels.data(), updated.pitch);
            Image marked(size.width, size.height, 0);  // what the update writes
            const PictureRect written =
                scalePictureArea(after.video.data(), after.argb, size.width, size.height,
                                 updated.pixels.data(), updated.pitch, area);
            // The same update again, on an untouched image: in updated, a pixel rewritten with its
            // old colour could not be told from one never written.
            scalePictureArea(after.video.data(), after.argb, size.width, size.height,
                             marked.pixels.data(), marked.pitch, area);
            // Catches a rectangle that is too small: output pixels just outside the changed area
            // may mix in a changed screen pixel and need redrawing too.
            expectSameImage(expected, updated, what);
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    const bool inside = x >= written.x && x < written.x + written.width &&
                                        y >= written.y && y < written.y + written.height;
                    // The returned rectangle must also be filled completely, not just contain the
                    // writes. Its right and bottom ends are exclusive.
                    ASSERT_EQ(marked.at(x, y) != kUntouched, inside)
                        << what << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(Scaler, ChangesNothingForAnEmptyOutput) {
    const Screen screen = randomScreen(3);
    std::uint32_t pixel = kUntouched;
    // The buffer is a single pixel, so even one write at the start of either empty picture would
    // show.
    scalePicture(screen.video.data(), screen.argb, 0, 10, &pixel, 0);
    scalePicture(screen.video.data(), screen.argb, 10, 0, &pixel, 10);
    EXPECT_EQ(pixel, kUntouched);
}

TEST(FitPicture, IsTheLargestCentred4By3Rectangle) {
    struct Case {
        int width, height;
        PictureRect expected;
    };
    // The tighter side decides and divisions round down. For 1280 x 1024 the height is 1280 * 3 /
    // 4 = 960, leaving (1024 - 960) / 2 = 32 above. For 321 x 241 the height 240.75 becomes 240
    // and the half row left over becomes 0. A 1 x 1 output still gets a 1 x 1 picture, although
    // 3/4 of 1 rounds to nothing.
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}},
        {1000, 720, {20, 0, 960, 720}},
        {321, 241, {0, 0, 321, 240}},
        {1, 1, {0, 0, 1, 1}},
        {5000, 90, {2440, 0, 120, 90}},
        {0, 100, {0, 0, 0, 0}},
        {100000, 100000, {0, 12500, 100000, 75000}},
    };
    for (const Case& c : cases) {
        const PictureRect got = fitPicture(c.width, c.height);
        EXPECT_EQ(got.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(got.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(got.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(got.height, c.expected.height) << c.width << "x" << c.height;
    }
}

// At a whole multiple along an axis every output pixel is one screen pixel; otherwise only
// the outputs that straddle two screen pixels (one or two at each boundary) mix, and each screen
// pixel keeps a run of pure outputs of nearly equal length (sharp, even pixels).
TEST(ScalerAxis, MixesOnlyBetweenScreenPixels) {
    const ScalerAxis exact = planScalerAxis(kWidth, 960, 0);
    EXPECT_FALSE(exact.mixes);
    // 960 / 320 = 3, so outputs 0, 1 and 2 show screen column 0, output 3 starts column 1, and
    // output 959 shows column 319.
    for (int x = 0; x < 960; ++x) EXPECT_EQ(exact.first[static_cast<std::size_t>(x)], x / 3);

    // None of these is a whole multiple of 200: the ratios run from 1.2 to 9.6, so mixing is
    // expected.
    for (int size : {240, 720, 960, 1080, 1920}) {
        const ScalerAxis axis = planScalerAxis(kHeight, size, 0);
        const int multiple = size / kHeight;
        std::vector<int> pureRuns(kHeight, 0);
        std::vector<int> mixedAfter(kHeight, 0);
        for (int y = 0; y < size; ++y) {
            const int first = axis.first[static_cast<std::size_t>(y)];
            ASSERT_GE(first, 0);
            ASSERT_LT(first, kHeight);
            if (y > 0) {
                // Going backwards would show screen rows out of order.
                ASSERT_GE(first, axis.first[static_cast<std::size_t>(y - 1)]);
            }
            // A weight of 0 means the output takes row first alone; any other weight blends it
            // with row first + 1.
            if (axis.weight[static_cast<std::size_t>(y)] == 0) {
                ++pureRuns[static_cast<std::size_t>(first)];
            } else {
                ++mixedAfter[static_cast<std::size_t>(first)];
                // A mixed output also reads the next row, so the last screen row, 199, may appear
                // only pure.
                ASSERT_LT(first + 1, kHeight);
            }
        }
        // Texel sampling at a fractional ratio straddles each boundary with one or two
        // outputs, never more.
        for (int count : mixedAfter) EXPECT_LE(count, 2) << size;
        for (int run : pureRuns) {
            // At 1080 the ratio is 5.4 and multiple is 5, so a run has 4 to 6 outputs. At 240 the
            // lower bound is 0: a row may have no pure output.
            EXPECT_GE(run, multiple - 1) << size;
            EXPECT_LE(run, size / kHeight + 1) << size;
        }
    }
}

TEST(Scaler, OneColourStaysThatColourEverywhereInThePicture) {
    Screen screen;
    // Blending two equal colours must return that colour at any weight, so a rounding error in the
    // mix shows up as a wrong pixel inside the picture.
    for (auto& colour : screen.argb) colour = 0xFF336699u;
    Image image(1366, 768, 0);
    scalePicture(screen.video.data(), screen.argb, image.width, image.height, image.pixels.data(),
                 image.pitch);
    const PictureRect picture = fitPicture(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Here the picture is 768 * 4 / 3 = 1024 wide and starts at (1366 - 1024) / 2 = 171;
            // the columns on both sides must be black.
            const bool inside = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                                y < picture.y + picture.height;
            ASSERT_EQ(image.at(x, y), inside ? 0xFF336699u : kScalerBlack) << x << ", " << y;
        }
    }
}

TEST(MixArgb, RoundsEachChannelOnItsOwn) {
    EXPECT_EQ(mixArgb(0xFF000000u, 0xFF0000FFu, 128), 0xFF000080u);
    // Neighbouring channels move in opposite directions, so a carry or borrow between them would
    // show. At weight 64 a byte going from 0 to 255 gives 0x40 and one going from 255 to 0 gives
    // 0xBF.
    EXPECT_EQ(mixArgb(0x00FF00FFu, 0xFF00FF00u, 64), 0x40BF40BFu);
    EXPECT_EQ(mixArgb(0xFFFFFFFFu, 0xFFFFFFFFu, 255), 0xFFFFFFFFu);
    EXPECT_EQ(mixArgb(0x12345678u, 0x9ABCDEF0u, 0), 0x12345678u);
}

}  // namespace
