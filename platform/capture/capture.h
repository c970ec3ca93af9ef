// What leaves the machine as a file: the screenshot of the last frame and the recording of
// the frames as presented. capture.cpp decides what is captured, at which size, and when;
// one file per encoder writes it (screenshot.cpp the PNG, gif_encoder.cpp the GIF,
// video_encoder.cpp the MP4 and WebM). video.cpp opens, feeds and closes them; nothing
// outside platform/ sees these.
#pragma once

#include <cstdint>
#include <string>

#include "platform/colour.h"
#include "platform/platform.h"

// The recording of the frames as presented, at the show's pace, in the format its name
// asks for. Encoding runs on a thread of its own, so that the show keeps its pace; a
// frame costs the show only a copy. Failures are reported at the close, in one line.
bool recorderOpen(const PlatformOptions& options);
void recorderAddFrame(const std::uint8_t* video, const ColourTable& colours);
// colours is the colour table as it stands at the end, for a recording of no frame.
void recorderClose(const ColourTable& colours);

// The screenshot of video memory: at scale 1 the 320 x 200 palette PNG, else the RGB PNG
// of the window's picture. Written beside the target and renamed over it when complete;
// false, with error saying why and nothing left behind, when that fails.
bool writeScreenshot(const char* path, const std::uint8_t* video, const ColourTable& colours,
                     int scale, std::string& error);
// The screenshot of the options, if any; a failure is reported in one line.
void screenshotTake(const PlatformOptions& options, const std::uint8_t* video,
                    const ColourTable& colours);

// The screenshot after a listed frame (--screenshot-at), and its name: NAME-F.png, NAME
// being the screenshot's name without its extension, whose case is kept.
void listedScreenshotTake(const PlatformOptions& options, std::int64_t frame,
                          const std::uint8_t* video, const ColourTable& colours);
std::string listedScreenshotName(const std::string& screenshotPath, std::int64_t frame);

// True once a screenshot or a recording could not be written, or a listed screenshot was
// never reached: the show's status becomes 1.
bool captureFailed();
// Counts a capture that was asked for and not made (its line already said why).
void captureMarkFailed();

// The size of a scaled capture: the 4:3 picture of the window, 320 x 240 times scale. (A
// screenshot or GIF at scale 1 is the screen's own 320 x 200 palette image instead.)
struct CaptureSize {
    int width = 320, height = 240;
};
CaptureSize captureSizeAt(int scale);
// The scale of the recording: the option's, or the format's default (1 for a GIF, 3 for a
// video) when the option is 0.
int recordScaleFor(const PlatformOptions& options);
