// What a recording costs: the GIF encoder's time per recorded frame against giflib's
// encoder writing the same changed rectangles in the same run, what the show's own thread
// pays per frame while a recording runs at the show's pace (the copy into the encoder's
// queue), and the video encoders' throughput at the default scale 3 (960 x 720). The
// frames are the galaxy scene's first two seconds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/frame_loop.h"
#include "platform/capture/capture.h"
#include "platform/capture/encoders.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "script/script.h"

namespace {

constexpr int kFrames = 140;  // two seconds of the show
constexpr int kScreenBytes = 64000;

struct ShowFrames {
    std::vector<std::vector<std::uint8_t>> frames;
    ColourTable colours;
};

// Runs the galaxy scene headless and keeps every presented frame.
const ShowFrames& galaxyFrames() {
    static const ShowFrames frames = [] {
        ShowFrames result;
        PlatformOptions options;
        options.display = DisplayKind::none;
        options.framesPerSecond = 0;
        platformStart(options);
        static ShowRecords show;
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        readScript(SMOKEDOTS_SOURCE_DIR "/examples/galaxy.scene", show.scene);
        graphicsOn(show.scene.palette);
        allocateFrameBuffers(show.buffers);
        for (int n = 0; n < kFrames; ++n) {
            runFrame(show);
            const std::uint8_t* video = platformVideoMemory();
            result.frames.emplace_back(video, video + kScreenBytes);
        }
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        close(null);
        result.colours = platformColourTable();
        return result;
    }();
    return frames;
}

OutputFile nullOutput() {
    OutputFile file;
    file.writtenPath = "/dev/null";
    file.inPlace = true;
    file.descriptor = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return file;
}

// The recorder's GIF encoder at 50 frames a second, where every frame is kept: one
// iteration is one recorded frame.
void BM_GifEncoderPerFrame(benchmark::State& state) {
    const ShowFrames& show = galaxyFrames();
    OutputFile file = nullOutput();
    std::string error;
    GifEncoder* gif = gifEncoderOpen(file, 320, 200, 50, error);
    std::size_t n = 0;
    for (auto _ : state) {
        gifEncoderAddFrame(gif, show.frames[n % kFrames].data(), show.colours, error);
        if (++n % kFrames == 0) {
            state.PauseTiming();
            gifEncoderClose(gif, error);
            gif = gifEncoderOpen(file, 320, 200, 50, error);
            state.ResumeTiming();
        }
    }
    gifEncoderClose(gif, error);
    close(file.descriptor);
}
BENCHMARK(BM_GifEncoderPerFrame);

int discardGifBytes(GifFileType*, const GifByteType*, int count) {
    return count;
}

// giflib's encoder writing the same frames as the recorder did before: the changed
// rectangle of each, whole, through EGifPutLine.
void BM_GiflibPerFrame(benchmark::State& state) {
    const ShowFrames& show = galaxyFrames();
    int code = 0;
    GifFileType* file = EGifOpen(nullptr, discardGifBytes, &code);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    EGifPutScreenDesc(file, 320, 200, 8, 0, map);
    std::vector<std::uint8_t> shown(kScreenBytes, 0);
    std::size_t n = 0;
    for (auto _ : state) {
        const std::uint8_t* frame = show.frames[n++ % kFrames].data();
        int top = 200, bottom = -1, left = 320, right = -1;
        for (int y = 0; y < 200; ++y) {
            const std::uint8_t* row = frame + y * 320;
            const std::uint8_t* old = shown.data() + y * 320;
            if (std::memcmp(row, old, 320) == 0) continue;
            int first = 0, last = 319;
            while (row[first] == old[first]) ++first;
            while (row[last] == old[last]) --last;
            left = std::min(left, first);
            right = std::max(right, last);
            if (top == 200) top = y;
            bottom = y;
        }
        if (right < 0) left = right = top = bottom = 0;
        const int width = right - left + 1;
        EGifPutImageDesc(file, left, top, width, bottom - top + 1, false, nullptr);
        for (int y = top; y <= bottom; ++y) {
            EGifPutLine(file, const_cast<std::uint8_t*>(frame) + y * 320 + left, width);
        }
        std::memcpy(shown.data(), frame, kScreenBytes);
    }
    EGifCloseFile(file, nullptr);
    GifFreeMapObject(map);
}
BENCHMARK(BM_GiflibPerFrame);

// What the show's thread pays per presented frame while a recording runs, at the show's
// pace of 70 frames a second: the recorder copies the frame into its queue and the encoder
// works on its own thread. Arg: 0 a GIF, 1 an MP4 at scale 3.
void BM_RecorderShowThreadPerFrame(benchmark::State& state) {
    const ShowFrames& show = galaxyFrames();
    PlatformOptions options;
    options.framesPerSecond = 70;
    options.recordPath =
        state.range(0) == 0 ? "/tmp/smokedots-bench.gif" : "/tmp/smokedots-bench.mp4";
    (void)recorderOpen(options);
    std::size_t n = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        recorderAddFrame(show.frames[n++ % kFrames].data(), show.colours);
        state.PauseTiming();
        next += std::chrono::microseconds(1'000'000 / 70);
        std::this_thread::sleep_until(next);
        state.ResumeTiming();
    }
    recorderClose(show.colours);
    std::remove(options.recordPath.c_str());
}
BENCHMARK(BM_RecorderShowThreadPerFrame)->Arg(0)->Arg(1)->Iterations(140)->UseRealTime();

// The video encoders' whole cost per frame at 960 x 720 (scaling, colour conversion and
// encoding, all threads), measured as the time until the file is closed.
void BM_VideoPerFrame(benchmark::State& state) {
    const ShowFrames& show = galaxyFrames();
    const bool mp4 = state.range(0) == 0;
    const std::string path = mp4 ? "/tmp/smokedots-bench.mp4" : "/tmp/smokedots-bench.webm";
    PlatformOptions options;
    options.framesPerSecond = 70;
    options.recordPath = path;
    for (auto _ : state) {
        (void)recorderOpen(options);
        for (int n = 0; n < kFrames; ++n) recorderAddFrame(show.frames[n].data(), show.colours);
        recorderClose(show.colours);
    }
    std::remove(path.c_str());
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoPerFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// A paced show's recording, whole: the presented frames per second of wall time that the
// recorder takes in, from the show's thread handing them over (the kept ones only reach
// the worker) to the closed file, for the show at 70 frames a second. 70 or more: the
// recording keeps the show's pace. Args: the format (0 GIF, 1 MP4, 2 WebM) and the scale.
void BM_RecordingPacedShow(benchmark::State& state) {
    const ShowFrames& show = galaxyFrames();
    static const char* const kPaths[] = {"/tmp/smokedots-bench.gif", "/tmp/smokedots-bench.mp4",
                                         "/tmp/smokedots-bench.webm"};
    PlatformOptions options;
    options.framesPerSecond = 70;
    options.recordPath = kPaths[state.range(0)];
    options.recordScale = static_cast<int>(state.range(1));
    for (auto _ : state) {
        (void)recorderOpen(options);
        for (int n = 0; n < kFrames; ++n) recorderAddFrame(show.frames[n].data(), show.colours);
        recorderClose(show.colours);
    }
    std::remove(options.recordPath.c_str());
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordingPacedShow)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
