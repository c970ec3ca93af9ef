// What starting the program costs, as a whole process: spawned, run and waited for, with
// standard input and output on /dev/null. A headless show that reads its script and ends
// before the first frame (--frames=0) against the floor, a static program that links
// nothing, spawned the same way in the same run; and --version, which is the program's
// loading alone. tools/startup-bench.sh runs it and prints the medians and the ratios.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/spawn_quiet.h"

namespace {

// Runs the program with its arguments to the end; false when it could not be run or did
// not exit with status 0.
bool runProcess(const std::vector<std::string>& command) {
    const pid_t child = spawnQuiet(command);
    if (child < 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void measure(benchmark::State& state, const std::vector<std::string>& command) {
    for (auto _ : state) {
        if (!runProcess(command)) {
            state.SkipWithError(("cannot run " + command[0]).c_str());
            return;
        }
    }
}

const std::string kProgram = SMOKEDOTS_BINARY;
const std::string kScene = std::string(SMOKEDOTS_SOURCE_DIR) + "/examples/galaxy.scene";

void BM_emptyProgram(benchmark::State& state) {
    measure(state, {SMOKEDOTS_EMPTY_PROGRAM});
}
BENCHMARK(BM_emptyProgram)
    ->Name("startup/empty_program")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_version(benchmark::State& state) {
    measure(state, {kProgram, "--version"});
}
BENCHMARK(BM_version)->Name("startup/version")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_headlessShow(benchmark::State& state) {
    measure(state, {kProgram, "--display=none", "--fps=0", "--frames=0", kScene});
}
BENCHMARK(BM_headlessShow)
    ->Name("startup/headless_show")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The scene by its bundled name, as an installed program is run.
void BM_headlessBundled(benchmark::State& state) {
    measure(state, {kProgram, "--display=none", "--fps=0", "--frames=0", "galaxy"});
}
BENCHMARK(BM_headlessBundled)
    ->Name("startup/headless_bundled_scene")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Ten frames more: the show's first frames, for scale.
void BM_headlessTenFrames(benchmark::State& state) {
    measure(state, {kProgram, "--display=none", "--fps=0", "--frames=10", kScene});
}
BENCHMARK(BM_headlessTenFrames)
    ->Name("startup/headless_show_10_frames")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
