// The explainer: the script as the show's own reader reads it, line by line, each with
// what it did in words and the values as read; for picture rows the dots counted and where
// they land on screen with the scene's final settings at the starting angles.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "authoring/scene_check.h"
#include "script/script_observer.h"

struct SceneExplanation {
    std::string text;         // the whole explanation, lines ending in line feeds
    int stopStatus = 0;       // 0, or 5 / 6 as the show would stop
    std::string stopMessage;  // the show's own error text for that stop
    SceneDiagnostic stop;     // the stop as --check gives it, at its line and column
};

// Explains the script at path. With out, the text is written there as the reading goes
// (its memory stays that of a line, however long the script) and text stays empty.
SceneExplanation explainScene(const char* path, std::FILE* out = nullptr);

// One line of the explanation, for an editor that asks about the line under its cursor:
// what the line read as line (counted as the checker counts lines) did, in the words of
// explainScene without the line's number and text, and the reader's events on it (its read
// event first). found is false for a line the reading never reached.
struct SceneLineReading {
    int line = 0;
    bool found = false;
    std::string words;                           // lines of "      WORDS\n"
    std::vector<ScriptEvent> events;             // the read event, then the line's events
    std::vector<SceneDiagnostic> sceneWarnings;  // the warnings about the whole scene
    int stopStatus = 0;
    std::string stopMessage;
    SceneDiagnostic stop;  // the stop as --check gives it, at its line and column
};
SceneLineReading explainSceneLine(const char* path, int line);
