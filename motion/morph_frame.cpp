// Morph frames: every dot moves in a straight line from a dot of the previous object
// toward a dot of the current one.
#include "common/wrap.h"
#include "motion/frame_start.h"
#include "motion/motion.h"
#include "motion/point_batch.h"
#include "motion/rotation.h"

namespace {

struct MorphPair {
    const SceneObject* source = nullptr;
    const SceneObject* target = nullptr;
    int sourceDots = 0;
    int targetDots = 0;
};

// The previous slot and the current one; after the last slot the morph runs back to
// slot 0. An object without dots borrows the other one's, so the morph still has points.
MorphPair choosePair(const ShowState& state, const SceneSettings& settings,
                     const ObjectTable& objects) {
    const int slots = showSlotCount(settings);
    int target = state.currentObject;
    if (target < 0 || target >= slots) target = 0;
    const int source = target == 0 ? slots - 1 : target - 1;

    MorphPair pair{&objects.slot[source], &objects.slot[target],
                   usableDotCount(objects.slot[source]), usableDotCount(objects.slot[target])};
    if (pair.sourceDots == 0) {
        pair.source = pair.target;
        pair.sourceDots = pair.targetDots;
    } else if (pair.targetDots == 0) {
        pair.target = pair.source;
        pair.targetDots = pair.sourceDots;
    }
    return pair;
}

}  // namespace

void buildMorphFrame(SceneSettings& settings, ShowState& state, const ObjectTable& objects,
                     PointList& points) {
    const Wobble wobble = beginFrame(settings, points);
    const MorphPair pair = choosePair(state, settings, objects);
    if (pair.sourceDots == 0) return;  // both objects are empty

    const std::int32_t step = state.morphStep;
    // Morph periods of 0 divide as 1, so that such a morph lands on its target.
    const std::int32_t periods = settings.morphPeriods == 0 ? 1 : settings.morphPeriods;
    const int n = pair.sourceDots > pair.targetDots ? pair.sourceDots : pair.targetDots;
    const FrameRotation rotation = reduceAngles(settings);  // the same for every point
    // Both objects are walked from their last dot backwards; the one with fewer dots
    // starts again from its last dot when it runs out.
    PointBatch batch;
    PointBatch target;
    const SceneObject& from = *pair.source;
    const SceneObject& to = *pair.target;
    int a = pair.sourceDots - 1;
    int b = pair.targetDots - 1;
    for (int i = 0; i < n; ++i) {
        batch.x[i] = from.x[a];
        batch.y[i] = from.y[a];
        batch.z[i] = from.z[a];
        target.x[i] = to.x[b];
        target.y[i] = to.y[b];
        target.z[i] = to.z[b];
        a = a == 0 ? pair.sourceDots - 1 : a - 1;
        b = b == 0 ? pair.targetDots - 1 : b - 1;
    }
    interpolateBatch(batch, target, n, step, periods);
    placeBatch(rotation, batch, n, settings, state, wobble, points);
}
