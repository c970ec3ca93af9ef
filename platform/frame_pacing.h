// The deadlines that hold the show to its frame rate, independent of the display's refresh.
#pragma once

#include <cstdint>

struct FramePacing {
    bool anchored = false;
    std::int64_t anchorNs = 0;  // monotonic time of the frame that started the count
    std::int64_t framesSinceAnchor = 0;
};

// The monotonic time at which the frame being presented now should be shown, given the
// time now. The first frame, and any frame more than one period late, shows at once and
// becomes the new anchor, so that a stall is not followed by a burst of frames.
std::int64_t nextFrameDeadlineNs(FramePacing& pacing, std::int64_t nowNs, double framesPerSecond);
