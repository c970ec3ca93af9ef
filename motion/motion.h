// Motion and projection: the fixed-point sine and cosine tables, the rotation and
// perspective projection of one point, and the object sequencer that turns the current
// picture, or a morph between two pictures, into the frame's list of screen points.
#pragma once

#include <cstdint>

#include "common/records.h"

// 256 entries each, 256 standing for 1; constant data.
extern const std::int16_t sinTable[256];
extern const std::int16_t cosTable[256];

// Rotates (x, y, z) by the angles of settings (reducing them to 0..255 and storing them
// back) and projects it; keeps the depth extremes in state.
ProjectedPoint projectPoint(SceneSettings& settings, ShowState& state, std::int16_t x,
                            std::int16_t y, std::int16_t z);

// The frame's wobble, computed once per frame from the advanced angles: it moves the
// whole scene on the screen as the angles turn.
struct Wobble {
    std::int16_t x = 0;  // -64..63
    std::int16_t y = 0;  // -31..33
};
Wobble frameWobble(const SceneSettings& settings);

// Scales, places and clips one projected point into points. A point with a depth
// divisor of 0 is not drawn.
void toScreen(const ProjectedPoint& projected, const SceneSettings& settings, Wobble wobble,
              PointList& points);

// Rebuild the point list from the current object, or from the running morph.
void buildStaticFrame(SceneSettings& settings, ShowState& state, const ObjectTable& objects,
                      PointList& points);
void buildMorphFrame(SceneSettings& settings, ShowState& state, const ObjectTable& objects,
                     PointList& points);
// Counts a static frame; may start a morph.
void advanceObjectTimer(const SceneSettings& settings, ShowState& state,
                        const ObjectTable& objects);
// Counts a morph frame; ends the morph when the step reaches the morph periods.
void advanceMorphStep(const SceneSettings& settings, ShowState& state);
