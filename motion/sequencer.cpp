// The object sequencer's static frames and its state machine: an object is shown for its
// duration, then a morph into the next object runs for the morph periods.
#include <algorithm>

#include "common/wrap.h"
#include "motion/frame_start.h"
#include "motion/motion.h"
#include "motion/point_batch.h"
#include "motion/rotation.h"

namespace {

bool isSlot(std::int16_t index) {
    return index >= 0 && index < kObjectSlots;
}

}  // namespace

void buildStaticFrame(SceneSettings& settings, ShowState& state, const ObjectTable& objects,
                      PointList& points) {
    const Wobble wobble = beginFrame(settings, points);
    if (!isSlot(state.currentObject)) return;
    const SceneObject& object = objects.slot[state.currentObject];
    const int dots = usableDotCount(object);
    if (dots == 0) return;
    // Every point of the frame turns by the same angles: reduce them and read the tables
    // once, as projecting the first point would.
    const FrameRotation rotation = reduceAngles(settings);
    PointBatch batch;
    std::copy_n(object.x, dots, batch.x);
    std::copy_n(object.y, dots, batch.y);
    std::copy_n(object.z, dots, batch.z);
    placeBatch(rotation, batch, dots, settings, state, wobble, points);
}

void advanceObjectTimer(const SceneSettings& settings, ShowState& state,
                        const ObjectTable& objects) {
    state.objectTimer = add16(state.objectTimer, 1);
    if (isSlot(state.currentObject) &&
        objects.slot[state.currentObject].duration >= state.objectTimer) {
        return;
    }
    state.objectTimer = 0;
    state.morphStep = 1;
    state.currentObject = add16(state.currentObject, 1);
    if (state.currentObject >= showSlotCount(settings)) state.currentObject = 0;
}

void advanceMorphStep(const SceneSettings& settings, ShowState& state) {
    state.morphStep = static_cast<std::uint16_t>(state.morphStep + 1);
    // Morph periods of 0 end the morph here too: such a morph lasts one frame.
    if (state.morphStep >= settings.morphPeriods) state.morphStep = 0;
}
