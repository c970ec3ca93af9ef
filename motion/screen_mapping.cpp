// Scaling, placement and clipping of one projected point.
#include "common/wrap.h"
#include "motion/motion.h"
#include "motion/point_batch.h"

namespace {

// The bounds keep every 3 x 3 stamp within rows 5..195 and columns 9..309.
constexpr std::int32_t kFirstColumn = 10;
constexpr std::int32_t kLastColumn = 308;
constexpr std::int32_t kFirstRow = 6;
constexpr std::int32_t kLastRow = 194;
constexpr std::int32_t kSkewUnitsPerOne = 10;  // skews are in tenths

}  // namespace

void toScreen(const ProjectedPoint& projected, const SceneSettings& settings, Wobble wobble,
              PointList& points) {
    if (projected.depthDivisor == 0) return;  // a point at the eye is not drawn
    if (points.count >= kSlotCapacity) return;

    std::int32_t x = div32(mul32(projected.screenX, settings.xSkew), kSkewUnitsPerOne);
    std::int32_t y = div32(mul32(projected.screenY, settings.ySkew), kSkewUnitsPerOne);
    x = add32(x, static_cast<std::uint16_t>(settings.screenOffsetX));
    y = add32(y, static_cast<std::uint16_t>(settings.screenOffsetY));
    x = add32(x, wobble.x);
    y = add32(y, wobble.y);

    // The entry is written in any case; only a point inside the bounds is counted, so the
    // next point overwrites one that fell outside.
    points.screenX[points.count] = to16(x);
    points.screenY[points.count] = to16(y);
    if (y >= kFirstRow && y <= kLastRow && x >= kFirstColumn && x <= kLastColumn) {
        points.count += 1;
    }
}

void placeBatch(const FrameRotation& rotation, const PointBatch& points, int count,
                const SceneSettings& settings, ShowState& state, Wobble wobble, PointList& list) {
    ProjectedBatch projected;
    projectBatch(rotation, points, count, projected);
    for (int i = 0; i < count; ++i) {
        keepDepthExtremes(state, projected.depthDivisor[i]);
        toScreen({projected.screenX[i], projected.screenY[i], projected.depthDivisor[i]}, settings,
                 wobble, list);
    }
}
