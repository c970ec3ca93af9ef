// The timing of the GIF recording.
#include "platform/gif_pacing.h"

#include <algorithm>

namespace {

// The show's time at the start of frame n (counted from 0), in hundredths, rounded to the
// nearest, so that the GIF delays add up to the show's length exactly.
std::int64_t showTimeCs(const GifPacing& pacing, std::int64_t frame) {
    const std::int64_t fps = pacing.framesPerSecond;
    return (frame * 200 + fps) / (2 * fps);
}

}  // namespace

GifPacing startGifPacing(int framesPerSecond) {
    GifPacing pacing;
    pacing.framesPerSecond = framesPerSecond > 0 ? framesPerSecond : kRecordNominalFramesPerSecond;
    return pacing;
}

int gifPacingFramePresented(GifPacing& pacing) {
    const std::int64_t frame = pacing.framesPresented++;
    if (frame == 0) return 0;
    const std::int64_t delay = showTimeCs(pacing, frame) - pacing.recordedCs;
    if (delay < kGifShortestDelayCs) return 0;
    const int written = static_cast<int>(std::min<std::int64_t>(delay, kGifLongestDelayCs));
    pacing.recordedCs += written;
    return written;
}

int gifPacingFinalDelayCs(const GifPacing& pacing) {
    const std::int64_t delay = showTimeCs(pacing, pacing.framesPresented) - pacing.recordedCs;
    return static_cast<int>(
        std::clamp<std::int64_t>(delay, kGifShortestDelayCs, kGifLongestDelayCs));
}
