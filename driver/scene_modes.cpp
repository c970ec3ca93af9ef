#include "driver/scene_modes.h"

#include <cstdio>
#include <string>

#include "authoring/diagnostic_format.h"
#include "authoring/scene_check.h"
#include "authoring/scene_explain.h"
#include "platform/platform.h"

namespace {

constexpr int kExitWarnings = 1;

// The stop as --check gives it: FILE:LINE:COLUMN: error: and the line with its caret.
void reportStop(const char* path, const SceneExplanation& explanation) {
    if (explanation.stopStatus == 0) return;
    if (explanation.stop.message.empty()) {
        std::fprintf(stderr, "smokedots: the show would stop with status %d\n",
                     explanation.stopStatus);
        return;
    }
    std::fputs(formatDiagnostic(path, explanation.stop).c_str(), stderr);
}

// A script that cannot be opened (an error of no line) names the scene probably meant.
void addMeantScene(int stopStatus, SceneDiagnostic& stop, const std::string& meant) {
    if (stopStatus != 0 && stop.line == 0 && !meant.empty()) {
        stop.message += "; did you mean " + platformQuotedPath(meant.c_str()) + "?";
    }
}

struct Printing {
    const char* path = nullptr;
    bool json = false;
    bool first = true;  // no JSON object written yet
};

void print(Printing& printing, const SceneDiagnostic& diagnostic) {
    // The separator goes before each object, since at that point nobody knows whether another will
    // follow; this keeps a trailing comma out of the array.
    if (printing.json) {
        std::fputs(printing.first ? "\n  " : ",\n  ", stdout);
        std::fputs(jsonDiagnostic(printing.path, diagnostic).c_str(), stdout);
        printing.first = false;
    } else {
        std::fputs(formatDiagnostic(printing.path, diagnostic).c_str(), stderr);
    }
}

void take(void* context, const SceneDiagnostic& diagnostic) {
    print(*static_cast<Printing*>(context), diagnostic);
}

}  // namespace

int runSceneCheck(const char* path, CheckOutput output, const std::string& meant) {
    Printing printing{path, output == CheckOutput::json, true};
    if (printing.json) std::printf("{\"file\":%s,\"diagnostics\":[", jsonString(path).c_str());
    SceneCheck check = checkSceneStreaming(path, DiagnosticSink{take, &printing});
    addMeantScene(check.stopStatus, check.stop, meant);
    const int errors = check.stopStatus != 0 ? 1 : 0;
    if (errors != 0) print(printing, check.stop);
    if (printing.json) {
        std::printf("%s],\"warnings\":%lld,\"errors\":%d}\n", printing.first ? "" : "\n",
                    static_cast<long long>(check.warningCount), errors);
        platformFlushOutput();  // a failed write is said at the end, with its reason
    } else {
        const std::string summary = diagnosticSummary(check.warningCount, errors);
        if (!summary.empty()) std::fprintf(stderr, "%s\n", summary.c_str());
    }
    if (check.stopStatus != 0) return check.stopStatus;
    return check.warningCount == 0 ? 0 : kExitWarnings;
}

int runSceneExplain(const char* path, const std::string& meant) {
    SceneExplanation explanation = explainScene(path, stdout);
    platformFlushOutput();  // a failed write is said at the end, with its reason
    addMeantScene(explanation.stopStatus, explanation.stop, meant);
    reportStop(path, explanation);
    return explanation.stopStatus;
}
