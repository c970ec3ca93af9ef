// Projection and morph interpolation of a whole batch of points, many lanes at a time.
// Rotation runs in 32-bit lanes, whose multiplications, additions and shifts wrap exactly
// as the show's 32-bit arithmetic does. The divisions run in double lanes: both operands
// are integers far inside the 53 bits a double holds exactly (numerators within 2^31,
// divisors within 2^16), so the rounded quotient is off by at most 2^31 x 2^-53 = 2^-22,
// less than the 1/|divisor| >= 2^-16 that separates a quotient that is not a whole number
// from the nearest whole number. Truncating it therefore gives exactly the quotient
// truncated toward zero, as the 32-bit division does.
//
// Compiled once per instruction set, like the smoke step; the widest one the processor
// supports is chosen on the first call. Without vector units the plain loop of point_loop.cpp
// does the work.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "motion/point_batch.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "motion/point_batch.h"
#include "motion/point_loop.h"

HWY_BEFORE_NAMESPACE();
namespace point_batch_detail {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128

// The plain loops themselves, under the names the dispatch table looks for.
constexpr auto& projectBatch = projectPointsOneByOne;
constexpr auto& interpolateBatch = interpolatePointsOneByOne;

#else

// As many 32-bit and 16-bit lanes as one vector of doubles has lanes.
const hn::ScalableTag<double> dDouble;
const hn::Rebind<std::int32_t, decltype(dDouble)> d32;
const hn::Rebind<std::int16_t, decltype(dDouble)> d16;
using V32 = hn::Vec<decltype(d32)>;

// numerator / divisor truncated toward zero, for divisors that are not 0.
HWY_INLINE V32 divideExactly(V32 numerator, V32 divisor) {
    const auto quotient =
        hn::Div(hn::PromoteTo(dDouble, numerator), hn::PromoteTo(dDouble, divisor));
    return hn::DemoteTo(d32, quotient);
}

// The low 16 bits of each lane, read as a signed value (the show's 16-bit truncation).
HWY_INLINE V32 lowHalfSigned(V32 v) {
    return hn::ShiftRight<16>(hn::ShiftLeft<16>(v));
}

HWY_INLINE V32 load16(const std::int16_t* from) {
    return hn::PromoteTo(d32, hn::Load(d16, from));
}

HWY_INLINE void store16(V32 v, std::int16_t* to) {
    // Every lane already holds a 16-bit value, so the saturating narrowing keeps it.
    hn::Store(hn::DemoteTo(d16, v), d16, to);
}

void projectBatch(const FrameRotation& r, const PointBatch& points, int count,
                  ProjectedBatch& projected) {
    const auto sinPitch = hn::Set(d32, r.sinPitch);
    const auto cosPitch = hn::Set(d32, r.cosPitch);
    const auto sinYaw = hn::Set(d32, r.sinYaw);
    const auto cosYaw = hn::Set(d32, r.cosYaw);
    const auto sinRoll = hn::Set(d32, r.sinRoll);
    const auto cosRoll = hn::Set(d32, r.cosRoll);
    const auto eyeDistance = hn::Set(d32, kEyeDistance);
    const auto zero = hn::Zero(d32);
    const auto one = hn::Set(d32, 1);
    const std::size_t lanes = hn::Lanes(d32);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); i += lanes) {
        // x is mirrored in 16 bits first, where -(-32768) stays -32768.
        const auto x0 = hn::PromoteTo(d32, hn::Sub(hn::Zero(d16), hn::Load(d16, points.x + i)));
        const auto y = load16(points.y + i);
        const auto z = load16(points.z + i);

        const auto t1 = hn::Sub(hn::Mul(x0, cosPitch), hn::Mul(z, sinPitch));
        const auto t2 = hn::Add(hn::Mul(x0, sinPitch), hn::Mul(z, cosPitch));
        const auto u1 = hn::Add(hn::Mul(t1, cosYaw), hn::ShiftLeft<8>(hn::Mul(y, sinYaw)));
        const auto u2 = hn::Sub(hn::Mul(y, cosYaw), hn::ShiftRight<8>(hn::Mul(t1, sinYaw)));
        const auto zr = hn::Sub(hn::Mul(t2, cosRoll), hn::Mul(u2, sinRoll));
        const auto w = hn::Add(hn::Mul(t2, sinRoll), hn::Mul(u2, cosRoll));

        const auto divisor = hn::Sub(hn::ShiftRight<16>(zr), eyeDistance);
        // A divisor of 0 divides as 1 and its point keeps the screen position 0.
        const auto atEye = hn::Eq(divisor, zero);
        const auto safeDivisor = hn::IfThenElse(atEye, one, divisor);
        const auto screenX = divideExactly(hn::ShiftRight<8>(u1), safeDivisor);
        const auto screenY = divideExactly(hn::ShiftRight<8>(w), safeDivisor);
        hn::Store(hn::IfThenZeroElse(atEye, screenX), d32, projected.screenX + i);
        hn::Store(hn::IfThenZeroElse(atEye, screenY), d32, projected.screenY + i);
        hn::Store(divisor, d32, projected.depthDivisor + i);
    }
}

void interpolateBatch(PointBatch& from, const PointBatch& to, int count, std::int32_t step,
                      std::int32_t periods) {
    const auto steps = hn::Set(d32, step);
    const auto divisor = hn::Set(d32, periods);
    const std::size_t lanes = hn::Lanes(d32);
    const auto coordinate = [&](std::int16_t* a, const std::int16_t* b) {
        const auto start = load16(a);
        const auto way = hn::Mul(steps, hn::Sub(load16(b), start));
        store16(lowHalfSigned(hn::Add(start, divideExactly(way, divisor))), a);
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); i += lanes) {
        coordinate(from.x + i, to.x + i);
        coordinate(from.y + i, to.y + i);
        coordinate(from.z + i, to.z + i);
    }
}

#endif

const char* targetName() {
    return hwy::TargetName(HWY_TARGET);
}

}  // namespace HWY_NAMESPACE
}  // namespace point_batch_detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace point_batch_detail {

HWY_EXPORT(projectBatch);
HWY_EXPORT(interpolateBatch);
HWY_EXPORT(targetName);

}  // namespace point_batch_detail

void projectBatch(const FrameRotation& rotation, const PointBatch& points, int count,
                  ProjectedBatch& projected) {
    HWY_DYNAMIC_DISPATCH(point_batch_detail::projectBatch)(rotation, points, count, projected);
}

void interpolateBatch(PointBatch& from, const PointBatch& to, int count, std::int32_t step,
                      std::int32_t periods) {
    HWY_DYNAMIC_DISPATCH(point_batch_detail::interpolateBatch)(from, to, count, step, periods);
}

const char* pointBatchTargetName() {
    return HWY_DYNAMIC_DISPATCH(point_batch_detail::targetName)();
}

#endif  // HWY_ONCE
