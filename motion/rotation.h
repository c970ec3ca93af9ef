// The rotation and perspective projection of one point, split so that the frame builders
// read the six table entries once per frame: the angles do not change between the points
// of one frame.
#pragma once

#include "common/records.h"
#include "common/wrap.h"
#include "motion/motion.h"

// The table entries of the three angles of one frame.
struct FrameRotation {
    std::int32_t sinPitch = 0;
    std::int32_t cosPitch = 0;
    std::int32_t sinYaw = 0;
    std::int32_t cosYaw = 0;
    std::int32_t sinRoll = 0;
    std::int32_t cosRoll = 0;
};

// Reduces pitch, yaw and roll to 0..255, stores them back, and reads their entries.
FrameRotation reduceAngles(SceneSettings& settings);

inline constexpr std::int32_t kEyeDistance = 350;  // in scene units

inline void keepDepthExtremes(ShowState& state, std::int32_t depthDivisor) {
    if (depthDivisor > state.depthMaximum) {
        state.depthMaximum = depthDivisor;
    } else if (depthDivisor < state.depthMinimum) {
        state.depthMinimum = depthDivisor;
    }
}

// Rotates (x, y, z) with the frame's entries and projects it. Every product and sum wraps
// at 32 bits, as the show computes them.
inline ProjectedPoint rotateAndProject(const FrameRotation& r, std::int16_t x, std::int16_t y,
                                       std::int16_t z) {
    // Pitch turns the x-z plane; x is mirrored first so that x points right on screen.
    const std::int32_t x0 = neg16(x);
    const std::int32_t t1 = sub32(mul32(x0, r.cosPitch), mul32(z, r.sinPitch));
    const std::int32_t t2 = add32(mul32(x0, r.sinPitch), mul32(z, r.cosPitch));

    // Yaw turns the t1-y plane; u1 carries 65,536, u2 256.
    const std::int32_t u1 = add32(mul32(t1, r.cosYaw), shl32(mul32(y, r.sinYaw), 8));
    const std::int32_t u2 = sub32(mul32(y, r.cosYaw), sar32(mul32(t1, r.sinYaw), 8));

    // Roll turns the t2-u2 plane; zr and w carry 65,536.
    const std::int32_t zr = sub32(mul32(t2, r.cosRoll), mul32(u2, r.sinRoll));
    const std::int32_t w = add32(mul32(t2, r.sinRoll), mul32(u2, r.cosRoll));

    // The upper 16 bits of zr, read as a signed value, are the rotated depth.
    const std::int32_t depth = static_cast<std::int16_t>(static_cast<std::uint32_t>(zr) >> 16);
    ProjectedPoint projected;
    projected.depthDivisor = sub32(depth, kEyeDistance);
    // A divisor of 0 (a point at the eye) has no screen position; toScreen drops it.
    if (projected.depthDivisor != 0) {
        projected.screenX = div32(sar32(u1, 8), projected.depthDivisor);
        projected.screenY = div32(sar32(w, 8), projected.depthDivisor);
    }
    return projected;
}

// The same, keeping the depth extremes in state.
inline ProjectedPoint projectRotated(const FrameRotation& r, ShowState& state, std::int16_t x,
                                     std::int16_t y, std::int16_t z) {
    const ProjectedPoint projected = rotateAndProject(r, x, y, z);
    keepDepthExtremes(state, projected.depthDivisor);
    return projected;
}

// One coordinate of a morph's way from a to b after step of periods parts (periods not 0).
inline std::int16_t interpolateCoordinate(std::int16_t from, std::int16_t to, std::int32_t step,
                                          std::int32_t periods) {
    const std::int32_t difference = sub32(to, from);
    return to16(add32(from, div32(mul32(step, difference), periods)));
}
