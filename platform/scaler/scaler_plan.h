// What the vector scaler and its reference share: where each output row and column of the
// picture samples the screen, the colour mix, and the black bars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scaler/scaler.h"

inline constexpr int kScalerSourceWidth = 320;
inline constexpr int kScalerSourceHeight = 200;
inline constexpr std::uint32_t kScalerBlack = 0xFF000000u;

// One axis of the picture: output i takes screen pixel first[i], mixed with first[i] + 1 by
// weight[i] / 256 (weight 0: first[i] alone, and first[i] + 1 is never read).
struct ScalerAxis {
    std::vector<std::int32_t> first;
    std::vector<std::uint32_t> weight;
    bool mixes = false;  // some weight is not 0
};

// The axis of a picture pictureSize long over sourceSize screen pixels. The tables hold
// paddedSize entries (at least pictureSize); those past the picture repeat the last one,
// with weight 0.
ScalerAxis planScalerAxis(int sourceSize, int pictureSize, std::size_t paddedSize);

// Each 8-bit channel of a and b mixed as (a * (256 - weight) + b * weight + 128) >> 8.
inline std::uint32_t mixArgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = (a >> shift) & 0xFFu;
        const std::uint32_t cb = (b >> shift) & 0xFFu;
        mixed |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
    }
    return mixed;
}

// Paints black every pixel of the output outside the picture.
void fillOutsidePicture(const PictureRect& picture, int outputWidth, int outputHeight,
                        std::uint32_t* out, std::ptrdiff_t pitchPixels);
