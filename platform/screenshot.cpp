// The PNG screenshot of video memory.
#include "platform/screenshot.h"

bool writeScreenshot(const char*, const std::uint8_t*, const ColourTable&) {
    return false;
}
