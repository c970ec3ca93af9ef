// The checker's cost against the show's own reader, in the same run: a script of about
// 1 MB (a bundled scene, then its lines without pictures again and again) read by the
// reader as a rehearsal (its console text dropped), checked as --check checks it (the
// diagnostics handed to a sink that drops them) and explained into /dev/null. The ratios
// check / reader and explain / reader are the figures; memory is measured by the end-to-end
// test (a 10 MB script under ulimit -v) and by the checker's volume fuzzer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/scene_check.h"
#include "authoring/scene_explain.h"
#include "platform/platform.h"
#include "script/script.h"

namespace {

const std::string& benchScript() {
    static const std::string path = [] {
        std::ifstream scene(std::string(SMOKEDOTS_SOURCE_DIR) + "/examples/galaxy.scene");
        std::stringstream text;
        text << scene.rdbuf();
        const std::string whole = text.str();
        std::string lines;
        std::istringstream split(whole);
        for (std::string line; std::getline(split, line);) {
            if (!line.empty() && line[0] != '|' && line.rfind("od", 0) != 0) lines += line + "\n";
        }
        std::string script = whole;
        while (script.size() < (1u << 20)) script += lines;
        const std::string file =
            (std::filesystem::temp_directory_path() / "smokedots-checker-bench.scene").string();
        std::ofstream(file, std::ios::binary) << script;
        return file;
    }();
    return path;
}

void dropDiagnostic(void*, const SceneDiagnostic&) {}

void reader(benchmark::State& state) {
    const std::string& path = benchScript();
    for (auto _ : state) {
        static Scene scene;
        scene = Scene{};
        PlatformTrial trial;
        trial.discardOutput = true;
        platformBeginTrial(&trial);
        readScript(path.c_str(), scene);
        platformEndTrial();
        platformCloseAllTextFiles();
        benchmark::DoNotOptimize(scene.settings.objectCount);
    }
}

void check(benchmark::State& state) {
    const std::string& path = benchScript();
    for (auto _ : state) {
        const SceneCheck result = checkSceneStreaming(path.c_str(), {dropDiagnostic, nullptr});
        benchmark::DoNotOptimize(result.warningCount);
    }
}

void explain(benchmark::State& state) {
    const std::string& path = benchScript();
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        const SceneExplanation result = explainScene(path.c_str(), nowhere);
        benchmark::DoNotOptimize(result.stopStatus);
    }
    std::fclose(nowhere);
}

}  // namespace

BENCHMARK(reader)->Name("checker/reference_reader")->Unit(benchmark::kMillisecond);
BENCHMARK(check)->Name("checker/check")->Unit(benchmark::kMillisecond);
BENCHMARK(explain)->Name("checker/explain")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
