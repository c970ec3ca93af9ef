// The vector scaler: the same sampling and mixing as the reference loop, many pixels at a
// time. Each screen row the picture needs is converted to colours and stretched across
// once, into one of two scratch rows; every output row is then a copy of a scratch row or
// the mix of the two. So the palette and the horizontal sampling cost 200 rows of work,
// not one per output row, and rows that take one screen row alone are plain copies.
//
// Compiled once per instruction set (SSSE3, SSE4, AVX2, AVX-512 and a plain fallback), the
// widest one the processor supports chosen on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/scaler/scaler.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hwy/highway.h"
#include "platform/scaler/scaler_plan.h"

#ifndef SMOKEDOTS_SCALER_SHARED
#define SMOKEDOTS_SCALER_SHARED
namespace scaler_detail {

// What one output size needs, kept between frames: the tables of both axes (padded to a
// whole number of the widest vectors) and the scratch rows.
struct ScalerPlan {
    int outputWidth = -1;
    int outputHeight = -1;
    PictureRect picture;
    std::size_t paddedWidth = 0;
    ScalerAxis columns;
    ScalerAxis rows;
    std::vector<std::uint32_t> colours;  // one screen row's colours, and its last repeated
    std::vector<std::uint32_t> scratch;  // two stretched rows of paddedWidth
};

}  // namespace scaler_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace scaler_detail {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

using D32 = hn::ScalableTag<std::uint32_t>;

// Each 8-bit channel of a and b mixed by weight / 256, rounded: blue and red are worked on
// in the two 16-bit halves of each lane, green and alpha likewise after a shift by 8. A
// channel's sum stays below 2^16, so no half spills into the other.
template <class V>
HWY_INLINE V mix(V a, V b, V weight) {
    const D32 d;
    const auto lowChannels = hn::Set(d, 0x00FF00FFu);
    const auto highChannels = hn::Set(d, 0xFF00FF00u);
    const auto rounding = hn::Set(d, 0x00800080u);
    const auto keep = hn::Sub(hn::Set(d, 256u), weight);
    const auto low = hn::Add(
        hn::Add(hn::Mul(hn::And(a, lowChannels), keep), hn::Mul(hn::And(b, lowChannels), weight)),
        rounding);
    const auto high = hn::Add(hn::Add(hn::Mul(hn::And(hn::ShiftRight<8>(a), lowChannels), keep),
                                      hn::Mul(hn::And(hn::ShiftRight<8>(b), lowChannels), weight)),
                              rounding);
    return hn::Or(hn::And(hn::ShiftRight<8>(low), lowChannels), hn::And(high, highChannels));
}

// Screen row screenRow through the palette into plan.colours, then sampled across into
// stretched, for the picture's columns begin..end - 1 (widened to whole vectors; the
// columns past the picture are of no use).
void stretchRow(const std::uint8_t* HWY_RESTRICT video, const std::uint32_t* HWY_RESTRICT argb,
                int screenRow, ScalerPlan& plan, std::size_t begin, std::size_t end,
                std::uint32_t* HWY_RESTRICT stretched) {
    const D32 d;
    const hn::Rebind<std::uint8_t, D32> d8;
    const hn::RebindToSigned<D32> di;
    const std::size_t lanes = hn::Lanes(d);
    begin = begin / lanes * lanes;
    end = (end + lanes - 1) / lanes * lanes;  // within paddedWidth, a multiple of any lanes
    const std::int32_t* first = plan.columns.first.data();
    const std::uint8_t* source = video + screenRow * kScalerSourceWidth;
    std::uint32_t* colours = plan.colours.data();
    // The colours that those columns read: screen pixels first[begin] to first[end - 1] + 1.
    std::size_t x = static_cast<std::size_t>(first[begin]) / lanes * lanes;
    const std::size_t lastPixel = static_cast<std::size_t>(first[end - 1]) + 1;
    for (; x + lanes <= kScalerSourceWidth && x <= lastPixel; x += lanes) {
        const auto indices = hn::BitCast(di, hn::PromoteTo(d, hn::LoadU(d8, source + x)));
        hn::StoreU(hn::GatherIndex(d, argb, indices), d, colours + x);
    }
    for (; x < kScalerSourceWidth && x <= lastPixel; ++x) colours[x] = argb[source[x]];
    colours[kScalerSourceWidth] = colours[kScalerSourceWidth - 1];

    const std::uint32_t* weight = plan.columns.weight.data();
    const bool mixes = plan.columns.mixes;
    const auto one = hn::Set(di, 1);
    for (std::size_t i = begin; i < end; i += lanes) {
        // The screen pixels of a vector of outputs usually lie within one vector of
        // colours: picked from it by a lane permutation, much cheaper than a gather.
        const std::int32_t base = first[i];
        const auto at = hn::LoadU(di, first + i);
        hn::Vec<D32> left, right;
        if (first[i + lanes - 1] - base < static_cast<std::int32_t>(lanes)) {
            const auto lane = hn::IndicesFromVec(d, hn::Sub(at, hn::Set(di, base)));
            left = hn::TableLookupLanes(hn::LoadU(d, colours + base), lane);
            if (mixes) right = hn::TableLookupLanes(hn::LoadU(d, colours + base + 1), lane);
        } else {
            left = hn::GatherIndex(d, colours, at);
            if (mixes) right = hn::GatherIndex(d, colours, hn::Add(at, one));
        }
        hn::StoreU(mixes ? mix(left, right, hn::LoadU(d, weight + i)) : left, d, stretched + i);
    }
}

void mixRows(const std::uint32_t* HWY_RESTRICT top, const std::uint32_t* HWY_RESTRICT bottom,
             std::uint32_t weight, int width, std::uint32_t* HWY_RESTRICT out) {
    const D32 d;
    const std::size_t lanes = hn::Lanes(d);
    const auto weights = hn::Set(d, weight);
    const std::size_t count = static_cast<std::size_t>(width);
    std::size_t x = 0;
    for (; x + lanes <= count; x += lanes) {
        hn::StoreU(mix(hn::LoadU(d, top + x), hn::LoadU(d, bottom + x), weights), d, out + x);
    }
    for (; x < count; ++x) out[x] = mixArgb(top[x], bottom[x], weight);
}

// Writes the part of the picture given by columns [area.x, area.x + area.width) of the
// picture and the output rows that sample screen rows firstRow..lastRow; returns the
// output rows written as [begin, end) of the picture's rows.
void scaleIntoPicture(const std::uint8_t* video, const std::uint32_t* argb, ScalerPlan& plan,
                      std::uint32_t* out, std::ptrdiff_t pitchPixels, const PictureRect& area,
                      int firstRow, int lastRow, int* writtenBegin, int* writtenEnd) {
    const PictureRect& picture = plan.picture;
    const std::size_t begin = static_cast<std::size_t>(area.x);
    const std::size_t end = static_cast<std::size_t>(area.x + area.width);
    // Screen row r is stretched into slot r % 2, so a row and the one below never collide.
    std::uint32_t* slots[2] = {plan.scratch.data(), plan.scratch.data() + plan.paddedWidth};
    int held[2] = {-1, -1};
    const auto stretched = [&](int screenRow) {
        const int slot = screenRow & 1;
        if (held[slot] != screenRow) {
            stretchRow(video, argb, screenRow, plan, begin, end, slots[slot]);
            held[slot] = screenRow;
        }
        return slots[slot];
    };
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * sizeof(std::uint32_t);
    *writtenBegin = 0;
    *writtenEnd = 0;
    for (int y = 0; y < picture.height; ++y) {
        const int first = plan.rows.first[static_cast<std::size_t>(y)];
        const std::uint32_t weight = plan.rows.weight[static_cast<std::size_t>(y)];
        const int last = weight == 0 ? first : first + 1;
        if (last < firstRow || first > lastRow) continue;
        if (*writtenEnd == 0) *writtenBegin = y;
        *writtenEnd = y + 1;
        std::uint32_t* row = out + (picture.y + y) * pitchPixels + picture.x + area.x;
        if (weight == 0) {
            std::memcpy(row, stretched(first) + area.x, rowBytes);
        } else {
            const std::uint32_t* top = stretched(first) + area.x;
            mixRows(top, stretched(first + 1) + area.x, weight, area.width, row);
        }
    }
}

const char* targetName() {
    return hwy::TargetName(HWY_TARGET);
}

}  // namespace HWY_NAMESPACE
}  // namespace scaler_detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace scaler_detail {

HWY_EXPORT(scaleIntoPicture);
HWY_EXPORT(targetName);

// Tables are padded to whole vectors of any target: 64 lanes cover the widest vectors
// Highway knows (2048 bits).
constexpr std::size_t kPadPixels = 64;

ScalerPlan& planFor(int outputWidth, int outputHeight) {
    thread_local ScalerPlan plan;
    if (plan.outputWidth == outputWidth && plan.outputHeight == outputHeight) return plan;
    plan.outputWidth = outputWidth;
    plan.outputHeight = outputHeight;
    plan.picture = fitPicture(outputWidth, outputHeight);
    const std::size_t width = static_cast<std::size_t>(plan.picture.width);
    plan.paddedWidth = (width + kPadPixels - 1) / kPadPixels * kPadPixels;
    plan.columns = planScalerAxis(kScalerSourceWidth, plan.picture.width, plan.paddedWidth);
    plan.rows = planScalerAxis(kScalerSourceHeight, plan.picture.height, 0);
    plan.colours.assign(kScalerSourceWidth + 1 + kPadPixels, 0);
    plan.scratch.assign(2 * plan.paddedWidth, 0);
    return plan;
}

}  // namespace scaler_detail

void scalePicture(const std::uint8_t* video, const std::uint32_t (&argb)[256], int outputWidth,
                  int outputHeight, std::uint32_t* out, std::ptrdiff_t pitchPixels) {
    using namespace scaler_detail;
    if (outputWidth <= 0 || outputHeight <= 0) return;
    ScalerPlan& plan = planFor(outputWidth, outputHeight);
    fillOutsidePicture(plan.picture, outputWidth, outputHeight, out, pitchPixels);
    int begin = 0;
    int end = 0;
    const PictureRect all{0, 0, plan.picture.width, plan.picture.height};
    HWY_DYNAMIC_DISPATCH(scaleIntoPicture)
    (video, argb, plan, out, pitchPixels, all, 0, kScalerSourceHeight - 1, &begin, &end);
}

PictureRect scalePictureArea(const std::uint8_t* video, const std::uint32_t (&argb)[256],
                             int outputWidth, int outputHeight, std::uint32_t* out,
                             std::ptrdiff_t pitchPixels, const ScreenArea& changed) {
    using namespace scaler_detail;
    if (outputWidth <= 0 || outputHeight <= 0 || changed.firstRow > changed.lastRow ||
        changed.firstColumn > changed.lastColumn) {
        return PictureRect{};
    }
    ScalerPlan& plan = planFor(outputWidth, outputHeight);
    // The picture's columns that sample the changed screen columns: the first pixel a
    // column reads and the last (first + 1 when it mixes) both ascend, so both ends of the
    // span are found by bisection.
    const auto lastRead = [&](int x) {
        const std::size_t i = static_cast<std::size_t>(x);
        return plan.columns.first[i] + (plan.columns.weight[i] == 0 ? 0 : 1);
    };
    const auto firstRead = [&](int x) { return plan.columns.first[static_cast<std::size_t>(x)]; };
    int low = 0;
    int high = plan.picture.width;  // the first column whose last read is at or after it
    while (low < high) {
        const int middle = (low + high) / 2;
        if (lastRead(middle) < changed.firstColumn) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const int left = low;
    high = plan.picture.width;  // the first column that reads only after the area
    while (low < high) {
        const int middle = (low + high) / 2;
        if (firstRead(middle) <= changed.lastColumn) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low <= left) return PictureRect{};
    const PictureRect columns{left, 0, low - left, 0};
    int begin = 0;
    int end = 0;
    HWY_DYNAMIC_DISPATCH(scaleIntoPicture)
    (video, argb, plan, out, pitchPixels, columns, changed.firstRow, changed.lastRow, &begin, &end);
    if (end == 0) return PictureRect{};
    return PictureRect{plan.picture.x + columns.x, plan.picture.y + begin, columns.width,
                       end - begin};
}

std::vector<std::int64_t> scalerTargets() {
    std::vector<std::int64_t> targets;
    for (std::int64_t left = hwy::SupportedTargets() & HWY_TARGETS; left != 0; left &= left - 1) {
        targets.push_back(left & -left);
    }
    return targets;
}

const char* scalerTargetName() {
    return HWY_DYNAMIC_DISPATCH(scaler_detail::targetName)();
}

#endif  // HWY_ONCE
