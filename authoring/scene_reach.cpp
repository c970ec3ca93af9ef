/*
 * Finds the cycle of angles that a scene turns through, then projects an object's dots at each
 * step of it to get their screen extremes. reachedAngles builds the list that objectReach takes,
 * so one list can serve several objects with the same settings.
 */
#include "authoring/scene_reach.h"

#include <algorithm>

#include "motion/motion.h"

namespace {

constexpr int kAngleSteps = 256;  // the angles are reduced to 0..255: they repeat by then
constexpr int kAngleMask = 255;

std::int16_t stepAngle(std::int16_t angle, std::int16_t increment) {
    // The mask wraps in both directions: 250 plus 10 gives 4, and 0 plus -1 gives 255.
    return static_cast<std::int16_t>((angle + increment) & kAngleMask);
}

}  // namespace

std::vector<SceneSettings> reachedAngles(const SceneSettings& settings) {
    std::vector<SceneSettings> steps;
    SceneSettings turned = settings;
    for (int frame = 0; frame < kAngleSteps; ++frame) {
        turned.pitch = stepAngle(turned.pitch, turned.pitchIncrement);
        turned.yaw = stepAngle(turned.yaw, turned.yawIncrement);
        turned.roll = stepAngle(turned.roll, turned.rollIncrement);
        // Constant increments modulo 256 bring the cycle back to its first entry before any other
        // repeats, so comparing with steps[0] is enough. A lone increment of 64 gives 4 entries.
        if (!steps.empty() && turned.pitch == steps[0].pitch && turned.yaw == steps[0].yaw &&
            turned.roll == steps[0].roll) {
            break;
        }
        steps.push_back(turned);
    }
    return steps;
}

ScreenReach objectReach(const SceneObject& object, const std::vector<SceneSettings>& steps) {
    const int dots = std::clamp<int>(object.dotCount, 0, kSlotCapacity);
    ScreenReach reach;
    if (dots == 0 || steps.empty()) return reach;
    // These lie outside the 16-bit range, so the first dot replaces them; the return above ensures
    // there is one.
    reach.minX = reach.minY = 1 << 30;
    reach.maxX = reach.maxY = -(1 << 30);
    for (const SceneSettings& step : steps) {
        SceneSettings turned = step;
        ShowState state;  // the depth extremes it keeps are not wanted here
        const Wobble wobble = frameWobble(turned);
        bool clipped = false;
        for (int i = 0; i < dots; ++i) {
            const ProjectedPoint projected =
                projectPoint(turned, state, object.x[i], object.y[i], object.z[i]);
            // A new list for each dot keeps its result in entry 0. Dropped dots still widen the
            // extremes.
            PointList list;
            toScreen(projected, turned, wobble, list);
            reach.minX = std::min<int>(reach.minX, list.screenX[0]);
            reach.maxX = std::max<int>(reach.maxX, list.screenX[0]);
            reach.minY = std::min<int>(reach.minY, list.screenY[0]);
            reach.maxY = std::max<int>(reach.maxY, list.screenY[0]);
            if (list.count == 0) clipped = true;
        }
        if (clipped) ++reach.stepsClipped;
    }
    return reach;
}
