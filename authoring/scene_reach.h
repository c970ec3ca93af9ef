// How far a picture reaches on the screen over the whole show: every combination of angles
// that the three increments reach together, projected, scaled, placed and clipped with the
// show's own projection and screen mapping, the wobble included.
#pragma once

#include <vector>

#include "common/records.h"

// The angle triples of the show's frames, from the first frame's (the starting angles
// advanced once), each angle 0..255, until they repeat: at most 256 entries. The other
// settings are copied as they are.
std::vector<SceneSettings> reachedAngles(const SceneSettings& settings);

struct ScreenReach {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;  // extremes of the mapped dots (16-bit)
    int stepsClipped = 0;  // angle triples at which at least one dot is dropped
};

// The reach of the object's dots over the given angle triples; all zero for no dots.
ScreenReach objectReach(const SceneObject& object, const std::vector<SceneSettings>& steps);
