// What one frame of the show costs, stage by stage: the smoke step (the reference loop and
// the production step side by side, over several wind shifts), the copy of the visible
// band that bounds any step from below, the presentation and the palette conversion of a
// window, and whole headless frames with either smoke step. tools/bench.sh runs it and
// prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/frame_loop.h"
#include "motion/motion.h"
#include "platform/colour.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "raster/smoke_step_targets.h"

namespace {

// 0, a sideways drift, a row (smoke rising), a row and a pixel, the edges of the range
// that reads in place, and one outside it that reads wrapped. The step's loads start one
// byte either side of the sampled point, so their alignment, and with it the speed,
// depends on the wind shift modulo the vector width: 1, 321, -319 and 639 leave one of
// the two loads aligned, 0 and 320 neither.
constexpr std::int16_t kWindShifts[] = {0, 1, 320, 321, -319, 639, 6400};

// Frame buffers come from the show's own allocator, so that the steps measured here see
// the alignment the show's buffers have.
struct BlockRelease {
    void operator()(FrameBuffer* buffer) const { std::free(buffer); }
};
using BufferPointer = std::unique_ptr<FrameBuffer, BlockRelease>;

BufferPointer showBuffer() {
    return BufferPointer(static_cast<FrameBuffer*>(platformAllocateBlock(sizeof(FrameBuffer))));
}

// A source that looks like the show's: dots stamped on black and smoked for a while, so
// that the fade's test sees trails, glow and black in a show's proportions.
BufferPointer showLikeSource() {
    auto source = showBuffer();
    auto scratch = showBuffer();
    std::memset(source->pixel, 0, kFrameBytes);
    std::memset(scratch->pixel, 0, kFrameBytes);
    std::mt19937 random(2024);
    for (int frame = 0; frame < 24; ++frame) {
        for (int dot = 0; dot < 291; ++dot) {
            const int x = 10 + static_cast<int>(random() % 299);
            const int y = 6 + static_cast<int>(random() % 189);
            source->pixel[y * kScreenWidth + x] = 255;
        }
        smokeStepReference(*source, *scratch, 320);
        std::swap(source, scratch);
    }
    return source;
}

template <bool kReference>
void smokeStepBench(benchmark::State& state, std::int16_t windShift) {
    const auto source = showLikeSource();
    auto destination = showBuffer();
    for (auto _ : state) {
        if constexpr (kReference) {
            smokeStepReference(*source, *destination, windShift);
        } else {
            smokeStep(*source, *destination, windShift);
        }
        benchmark::DoNotOptimize(destination->pixel);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kVisibleBytes);
}

// The floor: one block copy of the band, what any step must at least write.
void bandCopyBench(benchmark::State& state) {
    const auto source = showLikeSource();
    auto destination = showBuffer();
    for (auto _ : state) {
        std::memcpy(destination->pixel + kVisibleFirstOffset, source->pixel + kVisibleFirstOffset,
                    kVisibleBytes);
        benchmark::DoNotOptimize(destination->pixel);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kVisibleBytes);
}

void presentFrameBench(benchmark::State& state) {
    const auto source = showLikeSource();
    for (auto _ : state) {
        presentFrame(*source);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kVisibleBytes);
}

// The window's conversion of all of video memory to 32-bit colours, once per frame.
void paletteConversionBench(benchmark::State& state) {
    const auto source = showLikeSource();
    ColourTable colours;
    for (int i = 0; i < 256; ++i) {
        colours.red[i] = static_cast<std::uint8_t>(i >> 2);
        colours.green[i] = static_cast<std::uint8_t>(63 - (i >> 2));
        colours.blue[i] = static_cast<std::uint8_t>((i * 7) & 63);
    }
    std::uint32_t argb[256];
    buildArgbTable(colours, argb);
    std::vector<std::uint32_t> out(kFrameBytes);
    for (auto _ : state) {
        convertIndicesToArgb(source->pixel, kFrameBytes, argb, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// A DOT-mode scene built in code: a 17 x 17 grid and a ring, 291 dots each, turning
// about all three axes and morphing into each other, with the smoke rising.
void buildBenchScene(Scene& scene) {
    SceneSettings& settings = scene.settings;
    settings.renderMode = RenderMode::dot;
    settings.objectCount = 2;
    settings.morphPeriods = 32;
    settings.xSkew = 10;
    settings.ySkew = 10;
    settings.pitchIncrement = 1;
    settings.yawIncrement = 2;
    settings.rollIncrement = 3;
    settings.windShift = 320;
    SceneObject& grid = scene.objects.slot[0];
    SceneObject& ring = scene.objects.slot[1];
    int dots = 0;
    for (int row = 0; row < 17; ++row) {
        for (int column = 0; column < 17; ++column, ++dots) {
            grid.x[dots] = static_cast<std::int16_t>(-120 + 15 * column);
            grid.y[dots] = static_cast<std::int16_t>(120 - 15 * row);
        }
    }
    grid.x[dots] = 0;
    grid.y[dots++] = 0;
    grid.x[dots] = 5;
    grid.y[dots++] = 5;
    grid.dotCount = static_cast<std::int16_t>(dots);
    for (int i = 0; i < kMaxDotsPerPicture; ++i) {
        // Points on a circle of radius 120, from the sine table's shape without floats.
        const int angle = i * 256 / kMaxDotsPerPicture;
        ring.x[i] = static_cast<std::int16_t>(120 * cosTable[angle & 255] / 256);
        ring.y[i] = static_cast<std::int16_t>(120 * sinTable[angle & 255] / 256);
    }
    ring.dotCount = kMaxDotsPerPicture;
    grid.duration = 100;
    ring.duration = 100;
}

struct BenchShow {
    ShowRecords show;
    BenchShow() {
        buildBenchScene(show.scene);
        allocateFrameBuffers(show.buffers);
    }
};

// The whole frame as the show runs it. The core has no switch for the smoke step, so the
// frame with the reference step is this time with the production step's time at the
// scene's wind (320) exchanged for the reference step's, both from the same run
// (tools/bench_report.py).
void runFrameBench(benchmark::State& state) {
    static BenchShow bench;
    for (auto _ : state) runFrame(bench.show);
    state.counters["points"] = bench.show.points.count;
}

// The frame's other stages: building the point list (projection, placement, clipping,
// the object timer and morphs) and stamping the dots, without smoke step or copy.
void pointsAndDotsBench(benchmark::State& state) {
    static BenchShow bench;
    ShowRecords& show = bench.show;
    for (auto _ : state) {
        if (show.state.morphStep == 0) {
            buildStaticFrame(show.scene.settings, show.state, show.scene.objects, show.points);
            advanceObjectTimer(show.scene.settings, show.state, show.scene.objects);
        } else {
            buildMorphFrame(show.scene.settings, show.state, show.scene.objects, show.points);
            advanceMorphStep(show.scene.settings, show.state);
        }
        plotDots(show.points, newestBuffer(show.buffers, show.state));
        benchmark::ClobberMemory();
    }
    state.counters["points"] = show.points.count;
}

void registerBenchmarks() {
    for (std::int16_t wind : kWindShifts) {
        const std::string suffix = "/wind:" + std::to_string(wind);
        benchmark::RegisterBenchmark(("smoke_step/reference" + suffix).c_str(),
                                     smokeStepBench<true>, wind);
        benchmark::RegisterBenchmark(("smoke_step/production" + suffix).c_str(),
                                     smokeStepBench<false>, wind);
    }
    benchmark::RegisterBenchmark("band_copy", bandCopyBench);
    benchmark::RegisterBenchmark("present_frame", presentFrameBench);
    benchmark::RegisterBenchmark("palette_conversion", paletteConversionBench);
    benchmark::RegisterBenchmark("frame/points_and_dots", pointsAndDotsBench);
    benchmark::RegisterBenchmark("frame/run_frame", runFrameBench);
}

}  // namespace

int main(int argc, char** argv) {
    // Headless and unpaced: the frames cost only what they compute.
    PlatformOptions options;
    options.display = DisplayKind::none;
    options.displayChosen = true;
    options.framesPerSecond = 0;
    platformStart(options);
    platformSetVideoMode(kVideoModeGraphics);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("smoke_step_target", smokeStepTargetName());
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
