// The production smoke step: the same sums, shift and fade as the reference loop, computed
// many pixels at a time. The sum of the eight neighbours is split into rows: the
// three-sum of the row above, the left and right pixels, and the three-sum of the row
// below. Each row's sums serve the rows above and below it too, so every source row is
// loaded twice (from one pixel left and from one pixel right) instead of eight reads per
// pixel; only the two rows above each block of rows are loaded and summed once more.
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
// The band is smoked in blocks of this many rows, all strips of a block before the next:
// a block's source rows and its output (about 26 KB) stay in the first-level cache while
// its strips are walked, so each line comes from the second level once rather than once
// per strip that touches it. 194 rows make five blocks of 39 and 38 rows.
inline constexpr int kBlockRows = 39;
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

#if !(HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128)
// Keeps a loaded vector in a register. Each loaded row feeds two instructions, and GCC
// otherwise folds the load into both, reading every row four times instead of twice
// (about 4 % slower).
template <class V>
HWY_INLINE V inRegister(V v) {
#if HWY_ARCH_X86 && defined(__GNUC__)
    asm("" : "+x"(v.raw));
#endif
    return v;
}
#endif

// Smokes the whole band. sampled points at the sampled point of the band's first pixel
// (source offset 960 + wind shift); the reads reach from sampled - 321 to
// sampled + 62,080 + 320, and band receives the 62,080 bytes of the visible band.
void smokeBand(const std::uint8_t* HWY_RESTRICT sampled, std::uint8_t* HWY_RESTRICT band) {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    for (int p = 0; p < kVisibleBytes; ++p) band[p] = smokePixel(sampled + p);
#else
    const hn::ScalableTag<std::uint16_t> d16;
    const hn::Repartition<std::uint8_t, decltype(d16)> d8;
    const std::size_t columnsPerVector = hn::Lanes(d8);
    const std::size_t vectorColumns = kScreenWidth / columnsPerVector * columnsPerVector;
    const auto lowByte = hn::Set(d16, 0x00FF);
    const auto fadeAmount = hn::Set(d8, static_cast<std::uint8_t>(kFadeAmount));
    const auto zero = hn::Zero(d8);

    // A vector of bytes is worked on as 16-bit lanes, each holding an even column in its
    // low byte and the odd column after it in its high byte; masks and shifts split them
    // without any shuffle. Two loads of a row, starting at c - 1 and at c + 1, hold all
    // three pixels of both: even pixel c has left, centre and right in the low and high
    // byte of the first and the low byte of the second; odd pixel c + 1 has the high byte
    // of the first and the low and high byte of the second.
    struct RowSums {
        hn::Vec<decltype(d16)> threeEven, sidesEven, threeOdd, sidesOdd;
    };
    const auto rowSums = [&](const std::uint8_t* row) {
        const auto fromLeft = inRegister(hn::BitCast(d16, hn::LoadU(d8, row - 1)));
        const auto fromRight = inRegister(hn::BitCast(d16, hn::LoadU(d8, row + 1)));
        const auto leftEven = hn::And(fromLeft, lowByte);
        const auto centreEven = hn::ShiftRight<8>(fromLeft);  // the odd pixel's left
        const auto rightEven = hn::And(fromRight, lowByte);   // the odd pixel's centre
        const auto rightOdd = hn::ShiftRight<8>(fromRight);
        RowSums sums;
        sums.sidesEven = hn::Add(leftEven, rightEven);
        sums.threeEven = hn::Add(sums.sidesEven, centreEven);
        sums.sidesOdd = hn::Add(centreEven, rightOdd);
        sums.threeOdd = hn::Add(sums.sidesOdd, rightEven);
        return sums;
    };
    // The two sums of each lane become the averages of an even and an odd pixel, packed
    // back into bytes in place, then faded bytewise: v - 2 where that leaves more than 0,
    // that is for v >= 3; v itself for 0, 1 and 2.
    const auto averageAndFade = [&](hn::Vec<decltype(d16)> sumEven, hn::Vec<decltype(d16)> sumOdd) {
        // The even average is below 256, so it leaves the high byte 0; the odd average
        // lands in the high byte of the odd sum shifted left by 5.
        const auto packed = hn::OddEven(hn::BitCast(d8, hn::ShiftLeft<5>(sumOdd)),
                                        hn::BitCast(d8, hn::ShiftRight<3>(sumEven)));
        const auto lowered = hn::SaturatedSub(packed, fadeAmount);
        return hn::IfThenElse(hn::Eq(lowered, zero), packed, lowered);
    };

    // Blocks of rows, each cut into strips of columns; a strip is walked from the top of
    // the block to its bottom with the partial sums of the rows above kept in registers (each block
    // starts by summing the two rows above its first). The loads of a row start one byte left of
    // the strip and end one byte right of it, which is exactly what the eight reads of the strip's
    // pixels touch.
    for (int firstRow = 0; firstRow < kBandRows; firstRow += kBlockRows) {
        const int rows = kBandRows - firstRow < kBlockRows ? kBandRows - firstRow : kBlockRows;
        for (std::size_t column = 0; column < vectorColumns; column += columnsPerVector) {
            const std::size_t start = static_cast<std::size_t>(firstRow) * kScreenWidth + column;
            const std::uint8_t* row = sampled + start - kScreenWidth;
            const RowSums above = rowSums(row);
            row += kScreenWidth;
            const RowSums here = rowSums(row);
            // Carried down the strip: for the next band row, the three-sums of the row
            // above it plus the sides of its own row, and the three-sums of its own row
            // (for the row after it). The next row's three-sums complete the sum.
            auto partialEven = hn::Add(above.threeEven, here.sidesEven);
            auto partialOdd = hn::Add(above.threeOdd, here.sidesOdd);
            auto threeEven = here.threeEven;
            auto threeOdd = here.threeOdd;
            std::uint8_t* out = band + start;
            for (int r = 0; r < rows; ++r) {
                row += kScreenWidth;
                const RowSums below = rowSums(row);
                hn::StoreU(averageAndFade(hn::Add(partialEven, below.threeEven),
                                          hn::Add(partialOdd, below.threeOdd)),
                           d8, out);
                out += kScreenWidth;
                partialEven = hn::Add(threeEven, below.sidesEven);
                partialOdd = hn::Add(threeOdd, below.sidesOdd);
                threeEven = below.threeEven;
                threeOdd = below.threeOdd;
            }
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
