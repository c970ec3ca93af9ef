// The start of every frame, the wobble, and the limits on slots and dots.
#include <algorithm>

#include "common/wrap.h"
#include "motion/frame_start.h"

// The angles are advanced before the frame's wobble is read from them, and the clamps bound the
// counts they return without altering the stored ones.
Wobble frameWobble(const SceneSettings& settings) {
    Wobble wobble;
    wobble.x = static_cast<std::int16_t>(sinTable[(settings.pitch + settings.yaw) & 255] >> 2);
    // Cosines of -256 and 256 give -247 >> 3 = -31 and 265 >> 3 = 33.
    wobble.y = static_cast<std::int16_t>((cosTable[(settings.roll + settings.yaw) & 255] + 9) >> 3);
    return wobble;
}

Wobble beginFrame(SceneSettings& settings, PointList& points) {
    points.count = 0;
    settings.pitch = add16(settings.pitch, settings.pitchIncrement);
    settings.yaw = add16(settings.yaw, settings.yawIncrement);
    settings.roll = add16(settings.roll, settings.rollIncrement);
    return frameWobble(settings);
}

int showSlotCount(const SceneSettings& settings) {
    // A count of 0 becomes 1, so slots - 1 in choosePair stays a valid index.
    return std::clamp<int>(settings.objectCount, 1, kObjectSlots);
}

int usableDotCount(const SceneObject& object) {
    return std::clamp<int>(object.dotCount, 0, kSlotCapacity);
}
