// The timing of the GIF recording: which presented frames become GIF frames and how long
// each one stays, so that the recording runs at the show's pace. GIF delays count in
// hundredths of a second and viewers stretch delays below 2 hundredths, so no delay is
// shorter than that; at paces above 50 frames a second frames are dropped evenly instead.
#pragma once

#include <cstdint>

// The pace recorded for an unpaced show (0 frames per second): the refresh rate of the
// original display mode.
inline constexpr int kRecordNominalFramesPerSecond = 70;
inline constexpr int kGifShortestDelayCs = 2;
inline constexpr int kGifLongestDelayCs = 65535;

struct GifPacing {
    int framesPerSecond = kRecordNominalFramesPerSecond;
    std::int64_t framesPresented = 0;
    std::int64_t recordedCs = 0;  // total of the delays of the GIF frames written
};

GifPacing startGifPacing(int framesPerSecond);

// A new frame was presented. Each presented frame first becomes the pending frame, the one
// that a GIF frame will show. Returns the delay (in hundredths) with which the pending
// frame must be written before the new one takes its place, or 0 when the pending frame
// is dropped (it is the first frame, or less than the shortest delay has passed since the
// last GIF frame began).
int gifPacingFramePresented(GifPacing& pacing);

// The delay of the last pending frame when the recording ends: the rest of the show's time,
// never less than the shortest delay.
int gifPacingFinalDelayCs(const GifPacing& pacing);
