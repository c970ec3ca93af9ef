// Video memory as a 320 x 200 palette PNG.
#pragma once

#include <cstdint>
#include <string>

#include "platform/colour.h"

// pHYs pixels per unit: a mode-13h pixel on a 4:3 screen is 5 wide to 6 tall, so there are
// 6 pixels per unit across for every 5 down.
inline constexpr std::uint32_t kScreenshotPixelsPerUnitX = 6;
inline constexpr std::uint32_t kScreenshotPixelsPerUnitY = 5;

// Writes video with the colour table expanded to 8 bits as the palette, and the pHYs chunk
// for the pixel shape. False, with error saying why, when it fails; no partial file is
// left behind.
bool writeScreenshot(const char* path, const std::uint8_t* video, const ColourTable& colours,
                     std::string& error);
