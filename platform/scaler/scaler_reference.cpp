// The picture's rectangle, the sampling plan of each axis, and the plain scaler that the
// vector one must equal bit for bit.
#include <algorithm>

#include "platform/scaler/scaler_plan.h"

// Scales a picture to a 4:3 rectangle centred in the output, with black around it. Both scalers
// run in the same order: fitPicture gives the rectangle, fillOutsidePicture paints the rest,
// planScalerAxis makes one table for the columns and one for the rows, and mixDown fills the
// picture through an across callback that knows the source's format. Colours are mixed across
// first and then down, and mixArgb rounds each time, so swapping the two could change the result
// by a bit.
PictureRect fitPicture(int outputWidth, int outputHeight) {
    PictureRect rect;
    if (outputWidth <= 0 || outputHeight <= 0) return rect;
    const std::int64_t width = outputWidth;
    const std::int64_t height = outputHeight;
    std::int64_t pictureWidth = width;
    std::int64_t pictureHeight = height;
    // Cross-multiplied, in 64 bits, to compare with 4:3 without fractions or overflow. 1920 x 1080
    // gives 5760 > 4320, so the width becomes 1440 and x 240; 1000 x 1000 gives 3000 < 4000, so
    // the height becomes 750 and y 125.
    if (width * 3 > height * 4) {
        pictureWidth = height * 4 / 3;
    } else {
        pictureHeight = width * 3 / 4;
    }
    // The division above can reach 0, as 1 * 3 / 4 does for a 1 x 1 output; one pixel is kept so
    // that the axes have an entry.
    rect.width = static_cast<int>(std::max<std::int64_t>(pictureWidth, 1));
    rect.height = static_cast<int>(std::max<std::int64_t>(pictureHeight, 1));
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

namespace {

// Integer division in C++ rounds towards zero, which is one too high for a negative result with a
// remainder: -1 / 2 gives 0, and here -1.
std::int64_t floorDivide(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                  : quotient;
}

}  // namespace

// Samples linearly from the source as if it were first enlarged by a whole factor, so an output is
// mixed only near the border of two source pixels. For 320 to 1440 the factor is 4 and the
// enlargement 1280: output 4 has position 896, which is texel 3 and fraction 128, half of pixel 0
// and half of pixel 1. The source size must not be 0, as it divides below.
ScalerAxis planScalerAxis(int sourceSize, int pictureSize, std::size_t paddedSize) {
    ScalerAxis axis;
    const std::size_t size =
        std::max<std::size_t>(paddedSize, static_cast<std::size_t>(pictureSize));
    axis.first.assign(size, 0);
    axis.weight.assign(size, 0);
    if (pictureSize <= 0) return axis;
    // A picture smaller than twice the source gets factor 1, which leaves plain linear sampling of
    // the source itself.
    const std::int64_t multiple = std::max(1, pictureSize / sourceSize);
    const std::int64_t enlarged = sourceSize * multiple;  // nearest-neighbour size
    for (int i = 0; i < pictureSize; ++i) {
        // The centre of output i in the enlargement's texels, in 1/256 of a texel, less
        // half a texel: ((i + 0.5) * enlarged / pictureSize - 0.5) * 256, rounded down.
        const std::int64_t position =
            floorDivide(((2 * std::int64_t{i} + 1) * enlarged - pictureSize) * 128, pictureSize);
        // The first centres can lie before the centre of texel 0 (output 0 of 320 to 1440 has
        // position -15); they take texel 0 unmixed.
        std::int64_t texel = position < 0 ? 0 : position >> 8;
        std::uint32_t fraction = position < 0 ? 0 : static_cast<std::uint32_t>(position & 255);
        // The last texel has no right neighbour. Dropping its fraction keeps first + 1 inside the
        // source wherever a weight is not 0.
        if (texel >= enlarged - 1) {
            texel = enlarged - 1;
            fraction = 0;
        }
        const std::int64_t pixel = texel / multiple;
        // Two texels of one source pixel have the same colour, so their fraction is dropped. With
        // factor 4, texel 2 is followed by another texel of pixel 0, but texel 3 by the first of
        // pixel 1.
        const bool between = (texel + 1) / multiple != pixel;
        axis.first[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(pixel);
        axis.weight[static_cast<std::size_t>(i)] = between ? fraction : 0;
        axis.mixes = axis.mixes || (between && fraction != 0);
    }
    // The padding repeats the last entry alone, so that the first entries of any vector
    // of outputs never decrease.
    for (std::size_t i = static_cast<std::size_t>(pictureSize); i < size; ++i) {
        axis.first[i] = axis.first[static_cast<std::size_t>(pictureSize) - 1];
    }
    return axis;
}

// The picture must lie within the output, as fitPicture places it, or the fills would leave the
// row. Entries between outputWidth and the pitch are not touched.
void fillOutsidePicture(const PictureRect& picture, int outputWidth, int outputHeight,
                        std::uint32_t* out, std::ptrdiff_t pitchPixels) {
    for (int y = 0; y < outputHeight; ++y) {
        std::uint32_t* row = out + y * pitchPixels;
        if (y < picture.y || y >= picture.y + picture.height) {
            std::fill(row, row + outputWidth, kScalerBlack);
            continue;
        }
        std::fill(row, row + picture.x, kScalerBlack);
        std::fill(row + picture.x + picture.width, row + outputWidth, kScalerBlack);
    }
}

namespace {

// The picture's rows, each mixed down from the two source rows it falls between; across
// gives one source row's colour mixed across at an output column.
template <class Across>
void mixDown(const PictureRect& picture, const ScalerAxis& rows, const Across& across,
             std::uint32_t* out, std::ptrdiff_t pitchPixels) {
    for (int y = 0; y < picture.height; ++y) {
        const int first = rows.first[static_cast<std::size_t>(y)];
        const std::uint32_t weight = rows.weight[static_cast<std::size_t>(y)];
        std::uint32_t* row = out + (picture.y + y) * pitchPixels + picture.x;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t top = across(first, x);
            // The second row is asked for only when it has a weight: on the last source row, first
            // + 1 would be past the end.
            row[x] = weight == 0 ? top : mixArgb(top, across(first + 1, x), weight);
        }
    }
}

}  // namespace

// Colours are looked up before they are mixed, since a mean of two palette indices would name an
// unrelated colour.
void scalePictureReference(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                           int outputWidth, int outputHeight, std::uint32_t* out,
                           std::ptrdiff_t pitchPixels) {
    const PictureRect picture = fitPicture(outputWidth, outputHeight);
    fillOutsidePicture(picture, outputWidth, outputHeight, out, pitchPixels);
    const ScalerAxis columns = planScalerAxis(kScalerSourceWidth, picture.width, 0);
    const ScalerAxis rows = planScalerAxis(kScalerSourceHeight, picture.height, 0);
    // One screen row's colours mixed across at output column x.
    const auto across = [&](int screenRow, int x) {
        const std::uint8_t* source = video + screenRow * kScalerSourceWidth;
        const int first = columns.first[static_cast<std::size_t>(x)];
        const std::uint32_t weight = columns.weight[static_cast<std::size_t>(x)];
        const std::uint32_t left = argb[source[first]];
        return weight == 0 ? left : mixArgb(left, argb[source[first + 1]], weight);
    };
    mixDown(picture, rows, across, out, pitchPixels);
}

void scaleArgbPicture(const std::uint32_t* source, int sourceWidth, int sourceHeight,
                      int outputWidth, int outputHeight, std::uint32_t* out,
                      std::ptrdiff_t pitchPixels) {
    const PictureRect picture = fitPicture(outputWidth, outputHeight);
    fillOutsidePicture(picture, outputWidth, outputHeight, out, pitchPixels);
    // Tested before the axes are planned, because planScalerAxis divides by the source size.
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    const ScalerAxis columns = planScalerAxis(sourceWidth, picture.width, 0);
    const ScalerAxis rows = planScalerAxis(sourceHeight, picture.height, 0);
    const auto across = [&](int sourceRow, int x) {
        const std::uint32_t* line = source + static_cast<std::ptrdiff_t>(sourceRow) * sourceWidth;
        const int first = columns.first[static_cast<std::size_t>(x)];
        const std::uint32_t weight = columns.weight[static_cast<std::size_t>(x)];
        return weight == 0 ? line[first] : mixArgb(line[first], line[first + 1], weight);
    };
    mixDown(picture, rows, across, out, pitchPixels);
}
