#include "driver/scene_modes.h"

#include <cstdio>
#include <string>

#include "authoring/diagnostic_format.h"
#include "authoring/scene_check.h"
#include "authoring/scene_explain.h"
#include "platform/platform.h"

namespace {

constexpr int kExitWarnings = 1;

void reportStop(int status, const std::string& message) {
    if (status == 0) return;
    std::fprintf(stderr, "smokedots: %s\n",
                 message.empty() ? (status == 5 ? "the show would stop with status 5"
                                                : "the show would stop with status 6")
                                 : message.c_str());
}

struct Printing {
    const char* path = nullptr;
    bool json = false;
    bool first = true;  // no JSON object written yet
};

void print(Printing& printing, const SceneDiagnostic& diagnostic) {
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
    // The script that cannot be opened (an error of no line): the scene probably meant.
    if (check.stopStatus != 0 && check.stop.line == 0 && !meant.empty()) {
        check.stop.message += "; did you mean " + platformQuotedPath(meant.c_str()) + "?";
    }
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

int runSceneExplain(const char* path) {
    const SceneExplanation explanation = explainScene(path, stdout);
    platformFlushOutput();  // a failed write is said at the end, with its reason
    reportStop(explanation.stopStatus, explanation.stopMessage);
    return explanation.stopStatus;
}
