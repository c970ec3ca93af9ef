// Fuzzing of the checker and the explainer on long scripts: the input is a small seed,
// whose first two bytes give a size of up to 4 MB and whose lines are repeated (in order,
// again and again) until the script has that size. The check is run as --check runs it,
// streaming its diagnostics, and --explain writes to /dev/null; both must finish with a
// status the show can end with, give the same stop, and hand on as many warnings as they
// count. Run with a small -rss_limit_mb: memory that grows with the script is a finding.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "authoring/diagnostic_format.h"
#include "authoring/scene_check.h"
#include "authoring/scene_explain.h"

namespace {

constexpr std::size_t kSizeUnit = 64;  // the size bytes count in units of 64 bytes: 4 MB at most

int scriptDescriptor = -1;
char scriptPath[64];
std::FILE* nowhere = nullptr;

void writeAll(const std::string& text) {
    if (ftruncate(scriptDescriptor, 0) != 0) std::abort();
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t got = pwrite(scriptDescriptor, text.data() + written, text.size() - written,
                                   static_cast<off_t>(written));
        if (got <= 0) std::abort();
        written += static_cast<std::size_t>(got);
    }
}

struct Tally {
    std::int64_t warnings = 0;
    std::size_t bytes = 0;
};

void take(void* context, const SceneDiagnostic& diagnostic) {
    auto* tally = static_cast<Tally*>(context);
    ++tally->warnings;
    tally->bytes += formatDiagnostic(scriptPath, diagnostic).size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scriptDescriptor = memfd_create("smokedots-fuzz-volume", 0);
    nowhere = std::fopen("/dev/null", "w");
    if (scriptDescriptor < 0 || nowhere == nullptr) std::abort();
    std::snprintf(scriptPath, sizeof scriptPath, "/proc/self/fd/%d", scriptDescriptor);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return -1;
    const std::size_t target = (static_cast<std::size_t>(data[0]) << 8 | data[1]) * kSizeUnit;
    const std::string seed(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string script;
    script.reserve(target + seed.size());
    while (script.size() < target) script += seed;
    writeAll(script);
    script = std::string();

    Tally tally;
    const SceneCheck check = checkSceneStreaming(scriptPath, DiagnosticSink{take, &tally});
    if (check.stopStatus != 0 && check.stopStatus != 5 && check.stopStatus != 6) std::abort();
    if (tally.warnings != check.warningCount) {
        std::fprintf(stderr, "checker: %lld warnings counted, %lld handed on\n",
                     static_cast<long long>(check.warningCount),
                     static_cast<long long>(tally.warnings));
        std::abort();
    }
    const SceneExplanation explanation = explainScene(scriptPath, nowhere);
    if (explanation.stopStatus != check.stopStatus) {
        std::fprintf(stderr, "checker: --check stops with %d, --explain with %d\n",
                     check.stopStatus, explanation.stopStatus);
        std::abort();
    }
    return 0;
}
