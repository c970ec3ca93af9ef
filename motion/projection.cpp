// Rotation of one point by pitch, yaw and roll with the fixed-point tables, then the
// perspective division. Every product and sum wraps at 32 bits, as the show computes
// them, so the helpers of wrap.h do the arithmetic.
#include "common/wrap.h"
#include "motion/motion.h"

namespace {

// Distance of the eye from the origin, in scene units.
constexpr std::int32_t kEyeDistance = 350;
constexpr std::int16_t kAngleMask = 255;

// The upper 16 bits of a 32-bit value, read as a signed 16-bit value.
std::int32_t upperHalf(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(value) >> 16);
}

void keepDepthExtremes(ShowState& state, std::int32_t depthDivisor) {
    if (depthDivisor > state.depthMaximum) {
        state.depthMaximum = depthDivisor;
    } else if (depthDivisor < state.depthMinimum) {
        state.depthMinimum = depthDivisor;
    }
}

}  // namespace

ProjectedPoint projectPoint(SceneSettings& settings, ShowState& state, std::int16_t x,
                            std::int16_t y, std::int16_t z) {
    settings.pitch &= kAngleMask;
    settings.yaw &= kAngleMask;
    settings.roll &= kAngleMask;
    const std::int32_t sinPitch = sinTable[settings.pitch];
    const std::int32_t cosPitch = cosTable[settings.pitch];
    const std::int32_t sinYaw = sinTable[settings.yaw];
    const std::int32_t cosYaw = cosTable[settings.yaw];
    const std::int32_t sinRoll = sinTable[settings.roll];
    const std::int32_t cosRoll = cosTable[settings.roll];

    // Pitch turns the x-z plane; x is mirrored first so that x points right on screen.
    const std::int32_t x0 = neg16(x);
    const std::int32_t t1 = sub32(mul32(x0, cosPitch), mul32(z, sinPitch));
    const std::int32_t t2 = add32(mul32(x0, sinPitch), mul32(z, cosPitch));

    // Yaw turns the t1-y plane; u1 carries 65,536, u2 256.
    const std::int32_t u1 = add32(mul32(t1, cosYaw), shl32(mul32(y, sinYaw), 8));
    const std::int32_t u2 = sub32(mul32(y, cosYaw), sar32(mul32(t1, sinYaw), 8));

    // Roll turns the t2-u2 plane; zr and w carry 65,536.
    const std::int32_t zr = sub32(mul32(t2, cosRoll), mul32(u2, sinRoll));
    const std::int32_t w = add32(mul32(t2, sinRoll), mul32(u2, cosRoll));

    ProjectedPoint projected;
    projected.depthDivisor = sub32(upperHalf(zr), kEyeDistance);
    // A divisor of 0 (a point at the eye) has no screen position; toScreen drops it.
    if (projected.depthDivisor != 0) {
        projected.screenX = div32(sar32(u1, 8), projected.depthDivisor);
        projected.screenY = div32(sar32(w, 8), projected.depthDivisor);
    }
    keepDepthExtremes(state, projected.depthDivisor);
    return projected;
}
