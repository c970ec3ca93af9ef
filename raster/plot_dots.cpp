// Dot plotting: 3 x 3 stamps of colour 255.
#include "common/wrap.h"
#include "raster/raster.h"

namespace {

constexpr std::int16_t kStampOffsets[9] = {0, -321, -320, -319, -1, 1, 319, 320, 321};
constexpr std::uint8_t kStampValue = 255;

}  // namespace

void plotDots(const PointList& points, FrameBuffer& buffer) {
    for (unsigned i = 0; i < points.count && i < kSlotCapacity; ++i) {
        const std::int16_t origin =
            add16(points.screenX[i], mul16(kScreenWidth, points.screenY[i]));
        for (std::int16_t d : kStampOffsets) {
            // Offsets are 16-bit; the sequencer's clipping keeps every stamp on screen, and
            // the unsigned reading keeps any other value inside the 64 KiB it names.
            const std::uint16_t offset = static_cast<std::uint16_t>(add16(origin, d));
            if (offset < kFrameBytes) buffer.pixel[offset] = kStampValue;
        }
    }
}
