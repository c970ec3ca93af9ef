// TEMPORARY: stands in for the shared picture scaler until it lands; same interface.
#pragma once

#include <cstddef>
#include <cstdint>

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};
PictureRect fitPicture(int outputWidth, int outputHeight);
void scalePicture(const std::uint8_t* video, const std::uint32_t (&argb)[256], int outputWidth,
                  int outputHeight, std::uint32_t* out, std::ptrdiff_t pitchPixels);
void scalePictureReference(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                           int outputWidth, int outputHeight, std::uint32_t* out,
                           std::ptrdiff_t pitchPixels);
