// The scene checker for the page: smokedots_check_scene(path) reads the script at path
// with the show's own reader, as a rehearsal (nothing is shown, the run goes on), and
// returns the checker's findings as JSON text:
//   {"warnings":[{"line":L,"column":C,"message":"...","sourceLine":"..."}],
//    "stopStatus":S,"stopLine":L,"stopMessage":"..."}
// The page calls it on a module instance of its own, before running a scene and while
// the scene is edited. The text stays valid until the next call.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "authoring/scene_check.h"

namespace {

// A JSON string of text's bytes: quotes, backslashes and control bytes escaped; other
// bytes pass as they are (the page decodes the whole as UTF-8, replacing what is not).
void appendString(std::string& json, const std::string& text) {
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    json += '"';
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* smokedots_check_scene(const char* path) {
    static std::string json;
    const SceneCheck check = checkScene(path);
    json = "{\"warnings\":[";
    for (std::size_t i = 0; i < check.warnings.size(); ++i) {
        const SceneDiagnostic& warning = check.warnings[i];
        if (i > 0) json += ',';
        json += "{\"line\":" + std::to_string(warning.line) +
                ",\"column\":" + std::to_string(warning.column) + ",\"message\":";
        appendString(json, warning.message);
        json += ",\"sourceLine\":";
        appendString(json, warning.sourceLine);
        json += '}';
    }
    json += "],\"stopStatus\":" + std::to_string(check.stopStatus) +
            ",\"stopLine\":" + std::to_string(check.stopLine) + ",\"stopMessage\":";
    appendString(json, check.stopMessage);
    json += '}';
    return json.c_str();
}
