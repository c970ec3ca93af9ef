// The batch's work one point at a time: the reference that every vector version of
// projectBatch and interpolateBatch matches, the code they run on targets without vector
// units, and the whole batch where the vector file cannot be compiled (the web build).
#pragma once

#include <cstdint>

#include "motion/point_batch.h"

// projectBatch's results, each point through rotateAndProject.
void projectPointsOneByOne(const FrameRotation& rotation, const PointBatch& points, int count,
                           ProjectedBatch& projected);

// interpolateBatch's results, each coordinate through interpolateCoordinate.
void interpolatePointsOneByOne(PointBatch& from, const PointBatch& to, int count, std::int32_t step,
                               std::int32_t periods);
