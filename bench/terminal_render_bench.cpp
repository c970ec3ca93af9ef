// The terminal picture's cost per frame: sampling video memory into cells, and writing the
// cells of a frame in which a moving band changed, at common terminal sizes; and the bytes a
// frame of smoke-like fading costs in each colour mode, with and without the threshold.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/terminal/terminal_render.h"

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

// Fading smoke: every pixel loses 2 a frame down to 2, as the smoke step's fade does, and a
// few bright dots are stamped anew each frame, so most cells change a little every frame.
void fadeFrame(std::vector<std::uint8_t>& video, int frame) {
    for (std::uint8_t& pixel : video) pixel = pixel > 4 ? static_cast<std::uint8_t>(pixel - 2) : 2;
    for (int dot = 0; dot < 300; ++dot) {
        const int x = (dot * 53 + frame * 3) % kWidth;
        const int y = (dot * 29 + frame * 2) % kHeight;
        video[y * kWidth + x] = 255;
    }
}

ColourTable rampColours() {
    ColourTable colours;
    for (int i = 0; i < 256; ++i) {
        colours.red[i] = static_cast<std::uint8_t>(i / 4);
        colours.green[i] = static_cast<std::uint8_t>(i / 5);
        colours.blue[i] = static_cast<std::uint8_t>(63 - i / 4);
    }
    return colours;
}

void terminalFrame(benchmark::State& state) {
    const TerminalLayout layout =
        fitTerminalPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const ColourTable colours = rampColours();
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
BENCHMARK(terminalFrame)->Args({80, 25})->Args({200, 50})->Args({200, 60})->Args({320, 100});

// A whole frame as the display makes it at 200 x 60: cells, palette mapping, the writer
// with the show's rules. Arguments: colour mode (0 direct, 1 256, 2 16) and threshold.
void terminalFadingFrame(benchmark::State& state) {
    const TerminalLayout layout = fitTerminalPicture(200, 60);
    const ColourTable colours = rampColours();
    std::uint32_t argb[256];
    buildArgbTable(colours, argb);
    const TerminalWriteRules rules{static_cast<TerminalColours>(state.range(0)),
                                   static_cast<int>(state.range(1))};
    std::vector<std::uint8_t> video(kWidth * kHeight, 0);
    for (int frame = 0; frame < 200; ++frame) fadeFrame(video, frame);  // a settled picture
    std::vector<TerminalCell> cells;
    std::vector<TerminalCell> previous;
    std::vector<TerminalCell> last;
    std::string out;
    int frame = 200;
    std::size_t bytes = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fadeFrame(video, frame++);
        state.ResumeTiming();
        renderTerminalCells(video.data(), argb, layout, cells);
        quantiseTerminalCells(cells, rules.colours);
        out.clear();
        writeChangedCells(cells, layout, previous, last, rules, out);
        // The first frame draws every cell; the rate counts the frames after it.
        if (frame > 201) {
            bytes += out.size();
            ++frames;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(
        frames == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(frames));
    state.counters["MB_per_s_at_70"] = benchmark::Counter(
        frames == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(frames) * 70 / 1e6);
}
BENCHMARK(terminalFadingFrame)
    ->ArgNames({"colours", "threshold"})
    ->Args({0, 0})
    ->Args({0, 12})
    ->Args({1, 0})
    ->Args({2, 0});

}  // namespace
BENCHMARK_MAIN();
