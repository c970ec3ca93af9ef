// The timing of the GIF recording: which presented frames become GIF frames and how long
// each one stays, so that the recording runs at the show's pace. GIF delays count in
// hundredths of a second and viewers stretch delays below 2 hundredths, so no delay is
// shorter than that; at paces above 50 frames a second frames are dropped evenly instead.
//
// The recorder holds two frames back: the pending frame (the latest presented) and the
// ready frame (an earlier one whose delay is known but which is not yet written). Holding
// the ready frame lets the end of the recording fold a last remainder shorter than the
// shortest delay into it, so the delays add up to the show's length exactly and the last
// GIF frame is always the last presented frame.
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
    std::int64_t decidedCs = 0;  // total of the delays decided so far, the ready frame's too
    int readyDelayCs = 0;        // 0: no ready frame
};

GifPacing startGifPacing(int framesPerSecond);

// What to do when a frame is presented, before it becomes the pending frame.
struct GifPacingStep {
    int writeReadyDelayCs = 0;         // > 0: write the ready frame with this delay
    bool pendingBecomesReady = false;  // else the pending frame is dropped (or there is none)
};
GifPacingStep gifPacingFramePresented(GifPacing& pacing);

// What to do with the frames held when the recording ends.
struct GifPacingEnd {
    int readyDelayCs = 0;  // 0: the ready frame (if any) is dropped
    int pendingDelayCs = 0;
};
GifPacingEnd gifPacingEnd(const GifPacing& pacing);
