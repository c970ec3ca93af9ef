// The scene checker for the page: smokedots_check_scene(path) reads the script at path
// with the show's own reader, as a rehearsal (nothing is shown, the run goes on), and
// returns the checker's findings as JSON text:
//   {"warnings":[{"line":L,"column":C,"message":"...","sourceLine":"..."}],
//    "stopStatus":S,"stopLine":L,"stopMessage":"..."}
// The page calls it on a module instance of its own, before running a scene and while
// the scene is edited. The text stays valid until the next call.
#include <emscripten.h>

#include <string>

#include "authoring/scene_check.h"
#include "platform/browser/json_text.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* smokedots_check_scene(const char* path) {
    static std::string json;
    const SceneCheck check = checkScene(path);
    json = "{\"warnings\":[";
    for (std::size_t i = 0; i < check.warnings.size(); ++i) {
        const SceneDiagnostic& warning = check.warnings[i];
        if (i > 0) json += ',';
        json += "{\"line\":" + std::to_string(warning.line) +
                ",\"column\":" + std::to_string(warning.column) + ",\"message\":";
        appendJsonString(json, warning.message);
        json += ",\"sourceLine\":";
        appendJsonString(json, warning.sourceLine);
        json += '}';
    }
    json += "],\"stopStatus\":" + std::to_string(check.stopStatus) +
            ",\"stopLine\":" + std::to_string(check.stopLine) + ",\"stopMessage\":";
    appendJsonString(json, check.stopMessage);
    json += '}';
    return json.c_str();
}
