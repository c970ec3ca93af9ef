// The show's frame loop.
#pragma once

#include <cstdint>

#include "common/records.h"

// Everything the show changes while it runs, besides the scene the script filled in.
struct ShowRecords {
    Scene scene;
    ShowState state;
    PointList points;
    FrameBuffers buffers;
};

// Runs one frame, its stages in the show's order.
void runFrame(ShowRecords& show);
// Runs frames until a key is waiting; timed in ticks. The first unshownFrames frames
// (--start-frame) are run unseen and unpaced: once they are done the timing starts again,
// so that the report's rate is that of the frames shown (0 when the loop ends before one
// is shown). Without them (0) the whole loop is timed, as the show has always timed it.
void frameLoop(ShowRecords& show, std::int64_t unshownFrames = 0);
