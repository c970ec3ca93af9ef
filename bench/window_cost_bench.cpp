// What the window costs the processor, measured from outside as a person would with top:
// the processor time of a whole process over a few seconds of wall time, in per cent of
// one core. The show at 960 x 720 (--scale=3, 70 frames a second) against the floor,
// window_floor, which only copies a ready 960 x 720 image into its window's surface and
// pushes it 70 times a second, in the same run; and the window waiting at the start
// prompt on its text screen, standard input a terminal (a pseudo-terminal), which should
// cost nothing. Needs an X display (DISPLAY; tools/window-cost.sh starts one).
#include <benchmark/benchmark.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/spawn_quiet.h"

namespace {

constexpr double kSettleSeconds = 1.0;  // start-up and the window's first frames
constexpr double kMeasureSeconds = 6.0;

// The process's time on a processor, in nanoseconds as the scheduler counts it (the
// first field of /proc/PID/schedstat), finer than the clock ticks of /proc/PID/stat.
double processorSeconds(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return -1;
    unsigned long long runNs = 0;
    const bool read = std::fscanf(file, "%llu", &runNs) == 1;
    std::fclose(file);
    return read ? static_cast<double>(runNs) * 1e-9 : -1;
}

void sleepSeconds(double seconds) {
    timespec wait{static_cast<time_t>(seconds),
                  static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The program on a pseudo-terminal: standard input and output are a terminal.
pid_t spawnOnTerminal(const std::vector<std::string>& command, int& terminal) {
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child != 0) return child;
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    _exit(127);
}

void measure(benchmark::State& state, const std::vector<std::string>& command, bool terminal) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display (DISPLAY is not set)");
        return;
    }
    double percent = 0;
    for (auto _ : state) {
        int terminalFd = -1;
        const pid_t child = terminal ? spawnOnTerminal(command, terminalFd) : spawnQuiet(command);
        if (child < 0) {
            state.SkipWithError(("cannot run " + command[0]).c_str());
            return;
        }
        sleepSeconds(kSettleSeconds);
        const double startCpu = processorSeconds(child);
        const double startWall = monotonicSeconds();
        sleepSeconds(kMeasureSeconds);
        const double cpu = processorSeconds(child) - startCpu;
        const double wall = monotonicSeconds() - startWall;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (terminalFd >= 0) close(terminalFd);
        if (startCpu < 0 || cpu < 0) {
            state.SkipWithError((command[0] + " ended early").c_str());
            return;
        }
        percent = 100.0 * cpu / wall;
        state.SetIterationTime(cpu);
    }
    state.counters["core_percent"] = percent;
}

const std::string kProgram = SMOKEDOTS_BINARY;
const std::string kScene = std::string(SMOKEDOTS_SOURCE_DIR) + "/examples/galaxy.scene";

void BM_floor(benchmark::State& state) {
    measure(state, {SMOKEDOTS_WINDOW_FLOOR, "960", "720"}, false);
}
BENCHMARK(BM_floor)->Name("window/floor_960x720")->UseManualTime()->Iterations(1);

void BM_show(benchmark::State& state) {
    // Standard input is not a terminal: the show starts at once.
    measure(state, {kProgram, "--scale=3", "--fps=70", kScene}, false);
}
BENCHMARK(BM_show)->Name("window/show_960x720")->UseManualTime()->Iterations(1);

void BM_prompt(benchmark::State& state) {
    measure(state, {kProgram, "--scale=3", kScene}, true);
}
BENCHMARK(BM_prompt)->Name("window/prompt_text_screen")->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
