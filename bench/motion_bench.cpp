// The sequencer's per-frame work: a full picture of 291 dots projected, placed and clipped,
// as a static frame and as a morph frame.
#include <benchmark/benchmark.h>

#include "motion/motion.h"

namespace {

// Each benchmark builds its own copy before its timed loop, so filling the tables is not measured
// and no state passes from one benchmark to the other.
struct FullShow {
    SceneSettings settings;
    ShowState state;
    ObjectTable objects;
    PointList points;

    FullShow() {
        settings.objectCount = 2;
        settings.xSkew = 10;
        settings.ySkew = 10;
        settings.pitchIncrement = 1;
        settings.yawIncrement = 2;
        settings.rollIncrement = 3;
        for (int slot = 0; slot < 2; ++slot) {
            SceneObject& object = objects.slot[slot];
            for (int i = 0; i < kMaxDotsPerPicture; ++i) {
                // Rows of 25 dots, 10 apart, x from -120 to 120. Slot 1 starts 7 columns on, so
                // dot 0 is at x -120 in slot 0 but -50 in slot 1: the same dot differs between the
                // objects and a morph has a distance to cover.
                const int r = (i + slot * 7) % 25;
                const int c = i / 25;
                object.x[i] = static_cast<std::int16_t>(10 * r - 120);
                object.y[i] = static_cast<std::int16_t>(120 - 10 * c);
            }
            object.dotCount = kMaxDotsPerPicture;
        }
    }
};

void staticFrameOf291Dots(benchmark::State& run) {
    FullShow show;
    for (auto _ : run) {
        buildStaticFrame(show.settings, show.state, show.objects, show.points);
        benchmark::DoNotOptimize(show.points);
    }
    // Counts every dot given in, clipped or not, so the rate is input dots per second.
    run.SetItemsProcessed(run.iterations() * kMaxDotsPerPicture);
}
BENCHMARK(staticFrameOf291Dots);

void morphFrameOf291Dots(benchmark::State& run) {
    FullShow show;
    show.state.currentObject = 1;
    // Nonzero, as in a running morph; the loop never calls advanceMorphStep.
    show.state.morphStep = 13;
    for (auto _ : run) {
        buildMorphFrame(show.settings, show.state, show.objects, show.points);
        benchmark::DoNotOptimize(show.points);
    }
    run.SetItemsProcessed(run.iterations() * kMaxDotsPerPicture);
}
BENCHMARK(morphFrameOf291Dots);

}  // namespace

BENCHMARK_MAIN();
