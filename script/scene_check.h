// TEMPORARY stand-in for the scene checker's interface until it is merged.
#pragma once

#include <string>
#include <vector>

struct SceneDiagnostic {
    int line = 0;
    int column = 0;
    std::string message;
    std::string sourceLine;
};
struct SceneCheck {
    std::vector<SceneDiagnostic> warnings;
    int stopStatus = 0;
    int stopLine = 0;
    std::string stopMessage;
};
SceneCheck checkScene(const char* path);
std::string formatDiagnostic(const char* path, const SceneDiagnostic& diagnostic);
