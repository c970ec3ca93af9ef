// Video memory as a 320 x 200 palette PNG.
#pragma once

#include <cstdint>

#include "platform/colour.h"

// Writes video with the colour table expanded to 8 bits and a pHYs chunk for the mode's
// pixel shape (5 wide to 6 tall). False, with errno or a message set, when it fails.
bool writeScreenshot(const char* path, const std::uint8_t* video, const ColourTable& colours);
