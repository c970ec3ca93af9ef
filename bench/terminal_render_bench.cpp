// The terminal picture's cost per frame: sampling video memory into cells, and writing the
// cells of a frame in which a moving band changed, at common terminal sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/terminal_render.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Smoke-like content: a soft gradient with a band of bright pixels that moves each frame.
void drawFrame(std::vector<std::uint8_t>& video, int frame) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int band = (x + frame * 4) % kWidth < 40 ? 200 : 0;
            video[y * kWidth + x] = static_cast<std::uint8_t>((y / 4 + band) & 255);
        }
    }
}

void terminalFrame(benchmark::State& state) {
    const TerminalLayout layout =
        fitTerminalPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ColourTable colours;
    for (int i = 0; i < 256; ++i) {
        colours.red[i] = static_cast<std::uint8_t>(i / 4);
        colours.green[i] = static_cast<std::uint8_t>(i / 5);
        colours.blue[i] = static_cast<std::uint8_t>(63 - i / 4);
    }
    std::uint32_t argb[256];
    buildArgbTable(colours, argb);
    std::vector<std::uint8_t> video(kWidth * kHeight);
    std::vector<TerminalCell> cells;
    std::vector<TerminalCell> previous;
    std::string out;
    int frame = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drawFrame(video, frame++);
        state.ResumeTiming();
        renderTerminalCells(video.data(), argb, layout, cells);
        out.clear();
        writeChangedCells(cells, layout, previous, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(terminalFrame)->Args({80, 25})->Args({200, 50})->Args({320, 100});

}  // namespace
BENCHMARK_MAIN();
