// The 4:3 picture with sharp, even pixels, shared by the window and the captures.
//
// The 320 x 200 screen is shown as a VGA monitor showed mode 13h: stretched to 4:3, so that
// each pixel is 1.2 times as tall as it is wide. Along each axis the screen is first
// enlarged by nearest neighbour to the largest whole multiple that fits the picture (at
// least 1), and that enlargement is then sampled linearly at the picture's size, as a
// graphics processor samples a texture (texel centres, edges clamped). Only the output
// rows and columns that fall between two different screen pixels mix colours; all others
// are a screen pixel's colour exactly. Horizontal mixing comes first, then vertical, each
// rounded to 8 bits a channel: c = (a * (256 - w) + b * w + 128) >> 8, with w in 0..255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest 4:3 rectangle centred in an output of that size (black bars around it); at
// least 1 x 1 when the output is not empty.
PictureRect fitPicture(int outputWidth, int outputHeight);

// Writes an outputWidth x outputHeight image of 0xAARRGGBB pixels (pitchPixels per row):
// black (0xFF000000) outside fitPicture's rectangle; inside, video (320 x 200 palette
// indices) through argb, scaled as above. Vectorised; the widest instruction set the
// processor has is chosen on the first call.
void scalePicture(const std::uint8_t* video, const std::uint32_t (&argb)[256], int outputWidth,
                  int outputHeight, std::uint32_t* out, std::ptrdiff_t pitchPixels);

// A rectangle of the 320 x 200 screen, by its first and last column and row (inclusive).
struct ScreenArea {
    int firstColumn = 0, lastColumn = 319, firstRow = 0, lastRow = 199;
};

// Part of the same, for an output that holds the picture of an earlier screen, bars and
// all, where only the screen's area changed since: writes the output pixels that sample
// that area, and nothing else. Returns the rectangle written (empty when none).
PictureRect scalePictureArea(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                             int outputWidth, int outputHeight, std::uint32_t* out,
                             std::ptrdiff_t pitchPixels, const ScreenArea& changed);

// The same 4:3 picture of a picture of any size that is already in colours (the 720 x 400
// text screen), with the same sampling and mixing; a plain loop, for pictures that change
// seldom.
void scaleArgbPicture(const std::uint32_t* source, int sourceWidth, int sourceHeight,
                      int outputWidth, int outputHeight, std::uint32_t* out,
                      std::ptrdiff_t pitchPixels);

// The plain loop that scalePicture equals bit for bit.
void scalePictureReference(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                           int outputWidth, int outputHeight, std::uint32_t* out,
                           std::ptrdiff_t pitchPixels);

// For tests and benchmarks: the instruction sets compiled into scalePicture that this
// processor runs (one bit each, as hwy::SetSupportedTargetsForTest takes them), and the
// name of the one the next call uses.
std::vector<std::int64_t> scalerTargets();
const char* scalerTargetName();
