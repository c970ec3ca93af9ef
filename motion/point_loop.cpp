/*
 * Applies the inline arithmetic of motion/rotation.h to the first count entries, result i coming
 * from entry i alone.
 */
#include "motion/point_loop.h"

void projectPointsOneByOne(const FrameRotation& rotation, const PointBatch& points, int count,
                           ProjectedBatch& projected) {
    for (int i = 0; i < count; ++i) {
        const ProjectedPoint p = rotateAndProject(rotation, points.x[i], points.y[i], points.z[i]);
        projected.screenX[i] = p.screenX;
        projected.screenY[i] = p.screenY;
        // A divisor of 0 is stored too, keeping indices aligned; toScreen drops that point.
        projected.depthDivisor[i] = p.depthDivisor;
    }
}

void interpolatePointsOneByOne(PointBatch& from, const PointBatch& to, int count, std::int32_t step,
                               std::int32_t periods) {
    for (int i = 0; i < count; ++i) {
        // Overwrites the start value, so another step needs from refilled: 10 towards 50 at step 3
        // of 8 gives 10 + 120 / 8 = 25.
        from.x[i] = interpolateCoordinate(from.x[i], to.x[i], step, periods);
        from.y[i] = interpolateCoordinate(from.y[i], to.y[i], step, periods);
        from.z[i] = interpolateCoordinate(from.z[i], to.z[i], step, periods);
    }
}
