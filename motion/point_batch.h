// The points of one frame projected together, many at a time: the frame builders gather a
// frame's coordinates into a batch, project the whole batch with the processor's vector
// units, then place and clip the results one by one in the frame's order. Every result is
// the one projectRotated gives for the same point.
#pragma once

#include <cstdint>

#include "common/records.h"
#include "motion/motion.h"
#include "motion/rotation.h"

// The point list's capacity rounded up to a whole number of vectors of any width, so that
// the batch is always processed in whole vectors. Entries past the frame's count are read
// but their results are not used.
inline constexpr int kBatchCapacity = 320;

struct PointBatch {
    alignas(64) std::int16_t x[kBatchCapacity] = {};
    alignas(64) std::int16_t y[kBatchCapacity] = {};
    alignas(64) std::int16_t z[kBatchCapacity] = {};
};

struct ProjectedBatch {
    alignas(64) std::int32_t screenX[kBatchCapacity];
    alignas(64) std::int32_t screenY[kBatchCapacity];
    alignas(64) std::int32_t depthDivisor[kBatchCapacity];
};

// Projects the first count points (0..kBatchCapacity) of points, as projectRotated does,
// without touching the depth extremes: those depend on the order, and the caller keeps
// them while walking the results.
void projectBatch(const FrameRotation& rotation, const PointBatch& points, int count,
                  ProjectedBatch& projected);

// Replaces the first count points of from with the points a step of periods parts of the
// way to the points of to (the morph's interpolation, as the show computes it); periods
// is 1..65535.
void interpolateBatch(PointBatch& from, const PointBatch& to, int count, std::int32_t step,
                      std::int32_t periods);

// Projects the first count points of points and places them into the point list in
// their order, keeping the depth extremes as projecting them one by one would.
void placeBatch(const FrameRotation& rotation, const PointBatch& points, int count,
                const SceneSettings& settings, ShowState& state, Wobble wobble, PointList& list);

// The instruction set the batch functions run on, for tests and benchmarks.
const char* pointBatchTargetName();
