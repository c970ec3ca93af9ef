// Rotation of one point by pitch, yaw and roll with the fixed-point tables, then the
// perspective division.
#include "motion/rotation.h"

namespace {

constexpr std::int16_t kAngleMask = 255;

}  // namespace

FrameRotation reduceAngles(SceneSettings& settings) {
    settings.pitch &= kAngleMask;
    settings.yaw &= kAngleMask;
    settings.roll &= kAngleMask;
    FrameRotation rotation;
    rotation.sinPitch = sinTable[settings.pitch];
    rotation.cosPitch = cosTable[settings.pitch];
    rotation.sinYaw = sinTable[settings.yaw];
    rotation.cosYaw = cosTable[settings.yaw];
    rotation.sinRoll = sinTable[settings.roll];
    rotation.cosRoll = cosTable[settings.roll];
    return rotation;
}

ProjectedPoint projectPoint(SceneSettings& settings, ShowState& state, std::int16_t x,
                            std::int16_t y, std::int16_t z) {
    return projectRotated(reduceAngles(settings), state, x, y, z);
}
