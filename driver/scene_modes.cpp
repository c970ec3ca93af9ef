#include "driver/scene_modes.h"

#include <cstdio>
#include <string>

#include "authoring/scene_check.h"
#include "authoring/scene_explain.h"

namespace {

constexpr int kExitWarnings = 1;

void reportStop(int status, const std::string& message) {
    if (status == 0) return;
    std::fprintf(stderr, "smokedots: %s\n",
                 message.empty() ? (status == 5 ? "the show would stop with status 5"
                                                : "the show would stop with status 6")
                                 : message.c_str());
}

}  // namespace

int runSceneCheck(const char* path) {
    const SceneCheck check = checkScene(path);
    for (const SceneDiagnostic& diagnostic : check.warnings) {
        std::fputs(formatDiagnostic(path, diagnostic).c_str(), stderr);
    }
    reportStop(check.stopStatus, check.stopMessage);
    if (check.stopStatus != 0) return check.stopStatus;
    return check.warnings.empty() ? 0 : kExitWarnings;
}

int runSceneExplain(const char* path) {
    const SceneExplanation explanation = explainScene(path);
    std::fputs(explanation.text.c_str(), stdout);
    std::fflush(stdout);
    reportStop(explanation.stopStatus, explanation.stopMessage);
    return explanation.stopStatus;
}
