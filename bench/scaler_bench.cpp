// The picture scaler at the window's sizes: the vector scaler, the plain reference and a
// plain fill of the output (the floor of any scaler) in the same run, so that their ratios
// hold on a busy machine. One iteration is one frame.
//
//   build/bench/scaler_bench --benchmark_repetitions=9
//       --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/scaler/scaler.h"

namespace {

struct Size {
    int width, height;
};
// The default window, the larger windows, fullscreen at 1920 x 1080, a tall desktop.
constexpr Size kSizes[] = {{960, 720}, {1280, 960}, {1920, 1080}, {2560, 1920}};

struct Frame {
    std::vector<std::uint8_t> video = std::vector<std::uint8_t>(320 * 200);
    std::uint32_t argb[256] = {};
    Frame() {
        std::mt19937 random(70);
        // Smoke: mostly dark, some glow; the scaler's speed does not depend on it, but the
        // pictures look like a show's.
        for (auto& index : video) index = static_cast<std::uint8_t>(random() % 64);
        for (int i = 0; i < 256; ++i)
            argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101);
    }
};

template <bool kReference>
void scale(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    static const Frame frame;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width) * size.height);
    for (auto _ : state) {
        if (kReference) {
            scalePictureReference(frame.video.data(), frame.argb, size.width, size.height,
                                  out.data(), size.width);
        } else {
            scalePicture(frame.video.data(), frame.argb, size.width, size.height, out.data(),
                         size.width);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) +
                   (kReference ? "" : std::string(" ") + scalerTargetName()));
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// The floor of any scaler: writing every output pixel once.
void fill(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width) * size.height);
    std::uint32_t colour = 0xFF000000u;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), ++colour);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i) benchmark->Arg(i);
    benchmark->ArgName("size")->Unit(benchmark::kMicrosecond);
}

BENCHMARK(scale<true>)->Name("scaler/reference")->Apply(sizes);
BENCHMARK(scale<false>)->Name("scaler/vector")->Apply(sizes);
BENCHMARK(fill)->Name("scaler/fill")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
