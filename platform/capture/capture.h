// What leaves the machine as a file: the screenshot of the last frame and the recording of
// the frames as presented. video.cpp opens, feeds and closes them; nothing outside
// platform/ sees these.
#pragma once

#include <cstdint>

#include "platform/colour.h"
#include "platform/platform.h"

// The animated GIF recording of the frames as presented, at the show's pace.
bool recorderOpen(const PlatformOptions& options);
void recorderAddFrame(const std::uint8_t* video, const ColourTable& colours);
// colours is the colour table as it stands at the end, for a recording of no frame.
void recorderClose(const ColourTable& colours);
