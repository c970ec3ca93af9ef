// What both frame builders share: the start of a frame and the limits that keep the
// sequencer inside the object table and the point list.
#pragma once

#include "common/records.h"
#include "motion/motion.h"

// Empties the point list, advances the three angles by their increments and returns the
// frame's wobble.
Wobble beginFrame(SceneSettings& settings, PointList& points);

// The number of slots that take part in the show: the object count, kept within 1..9 so
// that every slot the sequencer names exists. The stored setting is not changed.
int showSlotCount(const SceneSettings& settings);

// A slot's dot count as far as its lists reach: within 0..300.
int usableDotCount(const SceneObject& object);
