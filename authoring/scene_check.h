// The scene checker: reads a script with the show's own reader (observed, as a rehearsal)
// and tells the author about every place where the show will silently do something other
// than what the script seems to say: fields that are not digits, pictures skipped or
// short of rows, objects without a picture or a duration, settings out of range, palettes
// that glow for good or hide the dots, a scene drawn at a tenth, dots that leave the
// screen at some angle of the rotation, and lines that look like commands but are not.
#pragma once

#include <string>
#include <vector>

struct SceneDiagnostic {
    int line = 0;            // 1-based script line; 0 for the scene as a whole
    int column = 0;          // 1-based column of the field/caret; 0 with line 0
    std::string message;     // e.g. "field reads -228; did you mean 'ir 002'?"
    std::string sourceLine;  // the line as written, for the caret display
};

struct SceneCheck {
    std::vector<SceneDiagnostic> warnings;
    int stopStatus = 0;       // 0, or 5 / 6 exactly as the show would stop
    int stopLine = 0;         // where the stop happened (0 for 6)
    std::string stopMessage;  // the show's own error text for that stop
};

// Reads the script at path with the show's own reader, printing nothing on standard output
// and never ending the process (a stop 5/6 is returned in stopStatus). Safe to call many
// times in one process.
SceneCheck checkScene(const char* path);

// "FILE:LINE:COLUMN: warning: MESSAGE\n<line>\n<spaces>^\n"; a diagnostic of the whole
// scene (line 0) is "FILE: warning: MESSAGE\n".
std::string formatDiagnostic(const char* path, const SceneDiagnostic& diagnostic);
