// The object sequencer (to be written).
#include "motion/motion.h"

const std::int16_t sinTable[256] = {};
const std::int16_t cosTable[256] = {};

void buildStaticFrame(SceneSettings&, ShowState&, const ObjectTable&, PointList& points) {
    points.count = 0;
}
void buildMorphFrame(SceneSettings&, ShowState&, const ObjectTable&, PointList& points) {
    points.count = 0;
}
void advanceObjectTimer(const SceneSettings&, ShowState&, const ObjectTable&) {}
void advanceMorphStep(const SceneSettings&, ShowState&) {}
