// The batch projection of the web build: one point at a time, the loop that the vector
// file motion/point_batch.cpp runs without vector units. That file cannot be compiled for
// WebAssembly with Debian's Highway (1.0.3): its WASM target has no division of double
// lanes, and a build for the portable targets alone dispatches statically, which does not
// accept the file's namespace-qualified function names. The results are the same.
#include "motion/point_batch.h"

void projectBatch(const FrameRotation& rotation, const PointBatch& points, int count,
                  ProjectedBatch& projected) {
    for (int i = 0; i < count; ++i) {
        const ProjectedPoint p = rotateAndProject(rotation, points.x[i], points.y[i], points.z[i]);
        projected.screenX[i] = p.screenX;
        projected.screenY[i] = p.screenY;
        projected.depthDivisor[i] = p.depthDivisor;
    }
}

void interpolateBatch(PointBatch& from, const PointBatch& to, int count, std::int32_t step,
                      std::int32_t periods) {
    for (int i = 0; i < count; ++i) {
        from.x[i] = interpolateCoordinate(from.x[i], to.x[i], step, periods);
        from.y[i] = interpolateCoordinate(from.y[i], to.y[i], step, periods);
        from.z[i] = interpolateCoordinate(from.z[i], to.z[i], step, periods);
    }
}

const char* pointBatchTargetName() {
    return "scalar";
}
