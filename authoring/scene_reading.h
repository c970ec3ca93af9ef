// One observed reading of a scene script by the show's own reader, as a rehearsal: nothing
// reaches the console, the screen is left alone and a stop (status 5 or 6) comes back as a
// result instead of ending the process. The checker and the explainer both start here.
#pragma once

#include <memory>
#include <string>

#include "common/records.h"
#include "script/script_observer.h"

// The most of a script that the checker reads: as much as --watch reads of a changed
// script before it refuses it as too large.
inline constexpr std::int64_t kCheckedScriptByteLimit = std::int64_t{256} << 20;

struct SceneReading {
    std::unique_ptr<Scene> scene;  // what the reader filled in, up to any stop
    int stopStatus = 0;            // 0, or the status the show would end with
    int stopLine = 0;              // the line read last at the stop (0 for 6)
    std::string stopMessage;       // the show's own error text for the stop
    std::string stopText;          // the same without its "FILE:LINE: " location
    bool limitReached = false;     // the reading ended at the observer's byte limit
};

// Reads the script at path, telling observer every event (line by line when it has a line
// handler, whose last line is handed over before this returns); the console text is not
// kept. Safe to call any number of times in one process.
SceneReading readSceneObserved(const char* path, ScriptObserver& observer);
// The same, for the scene alone: no event is kept.
SceneReading readSceneObserved(const char* path);
