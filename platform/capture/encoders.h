// The encoders behind the recorder, one file each: the GIF through giflib and the MP4 and
// WebM videos through FFmpeg's libraries. capture.cpp feeds them on a thread of their own,
// every presented frame in order; each decides which frames to keep at the show's pace.
// The recorder mirrors that decision on the show's thread, so that frames to be dropped
// are never copied nor scaled: they reach the encoder as a count.
#pragma once

#include <cstdint>
#include <string>

#include "platform/capture/output_file.h"
#include "platform/colour.h"

// The animated GIF: frames of palette indices, width x height, with the colour table as
// the palette, looping for ever. Only the rectangle that changed since the frame before is
// written, its unchanged pixels transparent.
struct GifEncoder;
GifEncoder* gifEncoderOpen(const OutputFile& file, int width, int height, int framesPerSecond,
                           std::string& error);
bool gifEncoderAddFrame(GifEncoder* encoder, const std::uint8_t* indices,
                        const ColourTable& colours, std::string& error);
// A presented frame that the pacing is known to drop (the recorder decides that before
// scaling): only its time is counted.
bool gifEncoderSkipFrame(GifEncoder* encoder, std::string& error);
// Writes the frames held back and the trailer, and frees the encoder (also on failure).
bool gifEncoderClose(GifEncoder* encoder, std::string& error);

// The video: frames of 0xAARRGGBB pixels, width x height (both even), as H.264 in MP4 or
// VP9 in WebM, yuv420p, square pixels, no sound.
struct VideoEncoder;
// Whether FFmpeg's libraries load and hold the format's encoder; false with error if not.
bool videoEncoderAvailable(CaptureFormat format, std::string& error);
VideoEncoder* videoEncoderOpen(const OutputFile& file, CaptureFormat format, int width, int height,
                               int framesPerSecond, std::string& error);
bool videoEncoderAddFrame(VideoEncoder* encoder, const std::uint32_t* argb, std::string& error);
// A presented frame that is neither kept nor the last (the recorder decides that before
// scaling): only counted.
void videoEncoderSkipFrame(VideoEncoder* encoder);
// Flushes the encoder, closes the container properly and frees the encoder (also on failure).
bool videoEncoderClose(VideoEncoder* encoder, std::string& error);

// The pace a video is recorded at: every keep-th presented frame, at
// framesPerSecond / keep frames a second, so that no player is asked for more than
// kVideoFastestFramesPerSecond. An unpaced show (0) is recorded at the nominal 70.
inline constexpr int kVideoFastestFramesPerSecond = 70;
struct VideoPace {
    int framesPerSecond = 70;  // the show's pace
    int keep = 1;
};
VideoPace videoPaceFor(int framesPerSecond);
