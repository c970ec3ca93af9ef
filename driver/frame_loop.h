// The show's frame loop.
#pragma once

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
// Runs frames until a key is waiting; timed in ticks.
void frameLoop(ShowRecords& show);
