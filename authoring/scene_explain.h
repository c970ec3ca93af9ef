// The explainer: the script as the show's own reader reads it, line by line, each with
// what it did in words and the values as read; for picture rows the dots counted and where
// they land on screen with the scene's final settings at the starting angles.
#pragma once

#include <cstdio>
#include <string>

#include "authoring/scene_check.h"

struct SceneExplanation {
    std::string text;         // the whole explanation, lines ending in line feeds
    int stopStatus = 0;       // 0, or 5 / 6 as the show would stop
    std::string stopMessage;  // the show's own error text for that stop
    SceneDiagnostic stop;     // the stop as --check gives it, at its line and column
};

// Explains the script at path. With out, the text is written there as the reading goes
// (its memory stays that of a line, however long the script) and text stays empty.
SceneExplanation explainScene(const char* path, std::FILE* out = nullptr);
