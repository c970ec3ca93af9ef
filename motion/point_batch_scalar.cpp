// The batch projection of the web build: one point at a time (motion/point_loop.cpp), the
// loop that the vector file motion/point_batch.cpp runs without vector units. That file
// cannot be compiled for WebAssembly with Debian's Highway (1.0.3): its WASM target has no
// division of double lanes, and a build for the portable targets alone dispatches
// statically, which does not accept the file's namespace-qualified function names. The
// results are the same.
#include "motion/point_batch.h"
#include "motion/point_loop.h"

void projectBatch(const FrameRotation& rotation, const PointBatch& points, int count,
                  ProjectedBatch& projected) {
    projectPointsOneByOne(rotation, points, count, projected);
}

void interpolateBatch(PointBatch& from, const PointBatch& to, int count, std::int32_t step,
                      std::int32_t periods) {
    interpolatePointsOneByOne(from, to, count, step, periods);
}

const char* pointBatchTargetName() {
    return "scalar";
}
