// The plain smoke step: the loop as the show defines it, kept readable as the reference
// that every faster step must match bit for bit.
#include "raster/raster.h"

namespace {

// The eight neighbours of a pixel; the pixel itself is not part of the sum.
constexpr int kNeighbourOffsets[8] = {-321, -320, -319, -1, 1, 319, 320, 321};

std::uint8_t fade(unsigned sum) {
    unsigned v = sum >> 3;
    if (v >= 3) v -= 2;
    return static_cast<std::uint8_t>(v);
}

// Offset into the source as if it wrapped around at its ends.
int wrappedOffset(int offset) {
    int wrapped = offset % kFrameBytes;
    return wrapped < 0 ? wrapped + kFrameBytes : wrapped;
}

}  // namespace

void smokeStepReference(const FrameBuffer& source, FrameBuffer& destination,
                        std::int16_t windShift) {
    const bool inside = windShift >= -kWindShiftSafeLimit && windShift <= kWindShiftSafeLimit;
    for (int p = kVisibleFirstOffset; p < kVisibleEndOffset; ++p) {
        const int q = p + windShift;
        unsigned sum = 0;
        for (int d : kNeighbourOffsets) {
            sum += source.pixel[inside ? q + d : wrappedOffset(q + d)];
        }
        destination.pixel[p] = fade(sum);
    }
}
