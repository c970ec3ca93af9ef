// Frame deadlines counted from an anchor, so that rounding never accumulates.
#include "platform/frame_pacing.h"

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// After this many frames the anchor moves up to the latest deadline, which keeps the
// product below stays far from overflowing in a show of any length.
constexpr std::int64_t kFramesBeforeReanchor = 1 << 20;

std::int64_t deadlineOf(const FramePacing& pacing, double framesPerSecond) {
    return pacing.anchorNs +
           static_cast<std::int64_t>(static_cast<double>(pacing.framesSinceAnchor) *
                                     kNanosecondsPerSecond / framesPerSecond);
}

}  // namespace

std::int64_t nextFrameDeadlineNs(FramePacing& pacing, std::int64_t nowNs, double framesPerSecond) {
    if (framesPerSecond <= 0) return nowNs;
    if (pacing.anchored) {
        ++pacing.framesSinceAnchor;
        const std::int64_t deadline = deadlineOf(pacing, framesPerSecond);
        const auto periodNs = static_cast<std::int64_t>(kNanosecondsPerSecond / framesPerSecond);
        if (nowNs - deadline <= periodNs) {
            if (pacing.framesSinceAnchor >= kFramesBeforeReanchor) pacing = {true, deadline, 0};
            return deadline;
        }
    }
    pacing = {true, nowNs, 0};
    return nowNs;
}
