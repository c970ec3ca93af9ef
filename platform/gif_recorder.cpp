// The GIF recorder.
#include "platform/display_backends.h"

// Reports failure whatever the options ask, so no recording ever starts.
bool recorderOpen(const PlatformOptions&) {
    return false;
}
// Frames are dropped unread, so calling without an open recorder is harmless.
void recorderAddFrame(const std::uint8_t*, const ColourTable&) {}
void recorderClose() {}
