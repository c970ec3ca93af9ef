// The timing of the GIF recording.
#include "platform/capture/gif_pacing.h"

#include <algorithm>

namespace {

// The show's time at the start of frame n (counted from 0), in hundredths, rounded to the
// nearest, so that the GIF delays add up to the show's length exactly.
std::int64_t showTimeCs(const GifPacing& pacing, std::int64_t frame) {
    const std::int64_t fps = pacing.framesPerSecond;
    return (frame * 200 + fps) / (2 * fps);
}

int clampDelay(std::int64_t delay) {
    return static_cast<int>(
        std::clamp<std::int64_t>(delay, kGifShortestDelayCs, kGifLongestDelayCs));
}

}  // namespace

GifPacing startGifPacing(int framesPerSecond) {
    GifPacing pacing;
    pacing.framesPerSecond = framesPerSecond > 0 ? framesPerSecond : kRecordNominalFramesPerSecond;
    return pacing;
}

GifPacingStep gifPacingFramePresented(GifPacing& pacing) {
    GifPacingStep step;
    const std::int64_t frame = pacing.framesPresented++;
    if (frame == 0) return step;  // nothing pending yet
    const std::int64_t delay = showTimeCs(pacing, frame) - pacing.decidedCs;
    if (delay < kGifShortestDelayCs) return step;
    step.writeReadyDelayCs = pacing.readyDelayCs;
    step.pendingBecomesReady = true;
    pacing.readyDelayCs = clampDelay(delay);
    pacing.decidedCs += pacing.readyDelayCs;
    return step;
}

GifPacingEnd gifPacingEnd(const GifPacing& pacing) {
    GifPacingEnd end;
    const std::int64_t rest = showTimeCs(pacing, pacing.framesPresented) - pacing.decidedCs;
    if (rest >= kGifShortestDelayCs || pacing.readyDelayCs == 0) {
        end.readyDelayCs = pacing.readyDelayCs;
        end.pendingDelayCs = clampDelay(rest);
    } else {
        // Too short to stand alone: the last frame takes the ready frame's place and time.
        end.pendingDelayCs = clampDelay(pacing.readyDelayCs + rest);
    }
    return end;
}
