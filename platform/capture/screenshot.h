// Video memory as a PNG, through libpng.
#pragma once

#include <cstdint>
#include <string>

#include "platform/capture/output_file.h"
#include "platform/colour.h"

// pHYs pixels per unit: a mode-13h pixel on a 4:3 screen is 5 wide to 6 tall, so there are
// 6 pixels per unit across for every 5 down.
inline constexpr std::uint32_t kScreenshotPixelsPerUnitX = 6;
inline constexpr std::uint32_t kScreenshotPixelsPerUnitY = 5;

// The 320 x 200 palette image: video with the colour table expanded to 8 bits as the
// palette, and the pHYs chunk for the pixel shape.
bool writePalettePng(const OutputFile& file, const std::uint8_t* video, const ColourTable& colours,
                     std::string& error);
// An RGB image of width x height from 0xAARRGGBB pixels (the scaled picture).
bool writeRgbPng(const OutputFile& file, const std::uint32_t* argb, int width, int height,
                 std::string& error);
