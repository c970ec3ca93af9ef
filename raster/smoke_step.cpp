// The production smoke step: the same sums, shift and fade as the reference loop, computed
// many pixels at a time. The sum of the eight neighbours is split into rows: the
// three-sum of the row above, the left and right pixels, and the three-sum of the row
// below. Each row's three-sums serve the rows above and below it too, so every source
// row is loaded three times (left, centre, right) instead of eight reads per pixel.
// Sums reach at most 8 x 255 = 2040 and fit 16-bit lanes.
//
// The file is compiled once per instruction set (SSSE3, SSE4, AVX2, AVX-512) and the
// widest one that the processor supports is chosen on the first call, so one binary runs
// on any x86-64. Without vector units a plain loop does the same work.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "raster/smoke_step.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hwy/highway.h"
#include "raster/raster.h"
#include "raster/smoke_step_targets.h"

// Shared by every per-target copy of the code below; defined once.
#ifndef SMOKEDOTS_SMOKE_STEP_SHARED
#define SMOKEDOTS_SMOKE_STEP_SHARED
namespace smoke_step_detail {

// Rows of the visible band, and the reach of the eight reads around a sampled point.
inline constexpr int kBandRows = kVisibleBytes / kScreenWidth;  // 194
inline constexpr int kReadReach = kScreenWidth + 1;             // 321
// Fade: averages of 3 and more lose 2; 0, 1 and 2 stay.
inline constexpr unsigned kFadeAmount = 2;
inline constexpr unsigned kFadeFloor = 2;

inline std::uint8_t fade(unsigned sum) {
    unsigned v = sum >> 3;
    if (v > kFadeFloor) v -= kFadeAmount;
    return static_cast<std::uint8_t>(v);
}

// The smoke step of one band pixel whose sampled point is at centre.
inline std::uint8_t smokePixel(const std::uint8_t* centre) {
    const unsigned sum = centre[-kScreenWidth - 1] + centre[-kScreenWidth] +
                         centre[-kScreenWidth + 1] + centre[-1] + centre[1] +
                         centre[kScreenWidth - 1] + centre[kScreenWidth] + centre[kScreenWidth + 1];
    return fade(sum);
}

}  // namespace smoke_step_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace smoke_step_detail {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Smokes the whole band. sampled points at the sampled point of the band's first pixel
// (source offset 960 + wind shift); the reads reach from sampled - 321 to
// sampled + 62,080 + 320, and band receives the 62,080 bytes of the visible band.
void smokeBand(const std::uint8_t* HWY_RESTRICT sampled, std::uint8_t* HWY_RESTRICT band) {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    for (int p = 0; p < kVisibleBytes; ++p) band[p] = smokePixel(sampled + p);
#else
    const hn::ScalableTag<std::int16_t> d16;
    const hn::Rebind<std::uint8_t, decltype(d16)> d8;
    const std::size_t lanes = hn::Lanes(d16);
    const std::size_t vectorColumns = kScreenWidth / lanes * lanes;
    const auto fadeFloor = hn::Set(d16, static_cast<std::int16_t>(kFadeFloor));
    const auto fadeAmount = hn::Set(d16, static_cast<std::int16_t>(kFadeAmount));

    // Strips of lanes columns, each walked from the top of the band to the bottom with
    // the three-sums of the rows above and at the current row kept in registers. The
    // loads of a row start one byte left of the strip and end one byte right of it,
    // which is exactly what the eight reads of the strip's pixels touch.
    for (std::size_t column = 0; column < vectorColumns; column += lanes) {
        const std::uint8_t* row = sampled - kScreenWidth + column;
        auto left = hn::PromoteTo(d16, hn::LoadU(d8, row - 1));
        auto right = hn::PromoteTo(d16, hn::LoadU(d8, row + 1));
        auto threeAbove = hn::Add(hn::Add(left, right), hn::PromoteTo(d16, hn::LoadU(d8, row)));
        row += kScreenWidth;
        left = hn::PromoteTo(d16, hn::LoadU(d8, row - 1));
        right = hn::PromoteTo(d16, hn::LoadU(d8, row + 1));
        auto sidesHere = hn::Add(left, right);
        auto threeHere = hn::Add(sidesHere, hn::PromoteTo(d16, hn::LoadU(d8, row)));
        std::uint8_t* out = band + column;
        for (int r = 0; r < kBandRows; ++r) {
            row += kScreenWidth;
            left = hn::PromoteTo(d16, hn::LoadU(d8, row - 1));
            right = hn::PromoteTo(d16, hn::LoadU(d8, row + 1));
            const auto sidesBelow = hn::Add(left, right);
            const auto threeBelow = hn::Add(sidesBelow, hn::PromoteTo(d16, hn::LoadU(d8, row)));
            const auto sum = hn::Add(hn::Add(threeAbove, sidesHere), threeBelow);
            auto v = hn::ShiftRight<3>(sum);
            v = hn::Sub(v, hn::IfThenElseZero(hn::Gt(v, fadeFloor), fadeAmount));
            hn::StoreU(hn::DemoteTo(d8, v), d8, out);
            out += kScreenWidth;
            threeAbove = threeHere;
            threeHere = threeBelow;
            sidesHere = sidesBelow;
        }
    }
    // Columns left over when the vector width does not divide the row (none on x86).
    for (int r = 0; r < kBandRows; ++r) {
        for (std::size_t column = vectorColumns; column < kScreenWidth; ++column) {
            const std::size_t p = static_cast<std::size_t>(r) * kScreenWidth + column;
            band[p] = smokePixel(sampled + p);
        }
    }
#endif
}

const char* targetName() {
    return hwy::TargetName(HWY_TARGET);
}

}  // namespace HWY_NAMESPACE
}  // namespace smoke_step_detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace smoke_step_detail {

HWY_EXPORT(smokeBand);
HWY_EXPORT(targetName);

// Bytes that a band's reads span: the band and one row and one pixel on either side.
inline constexpr int kSampledSpan = kVisibleBytes + 2 * kReadReach;  // 62,722

int wrappedOffset(int offset) {
    const int wrapped = offset % kFrameBytes;
    return wrapped < 0 ? wrapped + kFrameBytes : wrapped;
}

}  // namespace smoke_step_detail

void smokeStep(const FrameBuffer& source, FrameBuffer& destination, std::int16_t windShift) {
    using namespace smoke_step_detail;
    std::uint8_t* band = destination.pixel + kVisibleFirstOffset;
    if (windShift >= -kWindShiftSafeLimit && windShift <= kWindShiftSafeLimit) {
        HWY_DYNAMIC_DISPATCH(smokeBand)(source.pixel + kVisibleFirstOffset + windShift, band);
        return;
    }
    // A wind shift that would read outside the source samples as if the buffer wrapped
    // around at its ends: the span the reads cover is copied, wrapped, into a buffer of
    // its own (it is shorter than the source, so no byte is needed twice).
    alignas(64) std::uint8_t wrapped[kSampledSpan];
    const int first = wrappedOffset(kVisibleFirstOffset + windShift - kReadReach);
    const int headBytes = kFrameBytes - first < kSampledSpan ? kFrameBytes - first : kSampledSpan;
    std::memcpy(wrapped, source.pixel + first, static_cast<std::size_t>(headBytes));
    std::memcpy(wrapped + headBytes, source.pixel,
                static_cast<std::size_t>(kSampledSpan - headBytes));
    HWY_DYNAMIC_DISPATCH(smokeBand)(wrapped + kReadReach, band);
}

const char* smokeStepTargetName() {
    return HWY_DYNAMIC_DISPATCH(smoke_step_detail::targetName)();
}

std::vector<std::int64_t> smokeStepTargets() {
    std::vector<std::int64_t> targets;
    for (std::int64_t left = hwy::SupportedTargets() & HWY_TARGETS; left != 0; left &= left - 1) {
        targets.push_back(left & -left);
    }
    return targets;
}

#endif  // HWY_ONCE
