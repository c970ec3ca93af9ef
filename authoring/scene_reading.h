// One observed reading of a scene script by the show's own reader, as a rehearsal: nothing
// reaches the console, the screen is left alone and a stop (status 5 or 6) comes back as a
// result instead of ending the process. The checker and the explainer both start here.
#pragma once

#include <memory>
#include <string>

#include "common/records.h"
#include "script/script_observer.h"

struct SceneReading {
    ScriptObserver observer;       // every event of the reading, in order
    std::unique_ptr<Scene> scene;  // what the reader filled in, up to any stop
    std::string consoleText;       // what the reading would have printed
    int stopStatus = 0;            // 0, or the status the show would end with
    int stopLine = 0;              // the line read last at the stop (0 for 6)
    std::string stopMessage;       // the show's own error text for the stop
};

// Reads the script at path; safe to call any number of times in one process.
SceneReading readSceneObserved(const char* path);
