// The scene checker: reads a script with the show's own reader (observed, as a rehearsal)
// and tells the author about every place where the show will silently do something other
// than what the script seems to say: fields that are not digits, pictures skipped or
// short of rows, objects without a picture or a duration, settings out of range, palettes
// that glow for good or hide the dots, a scene drawn at a tenth, dots that leave the
// screen at some angle of the rotation, and lines that look like commands but are not.
// It reads the script line by line and keeps only what a diagnostic needs (the lines that
// carry one, and one copy of each line that a check of the whole scene may name), so its
// memory does not grow with the script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/records.h"
#include "script/script_observer.h"

enum class DiagnosticSeverity { warning, error };

struct SceneDiagnostic {
    int line = 0;            // 1-based script line; 0 for the scene as a whole
    int column = 0;          // 1-based column of the field/caret; 0 with line 0
    std::string message;     // e.g. "field reads -228; did you mean 'ir 002'?"
    std::string sourceLine;  // the line as written, for the caret display
    int endColumn = 0;       // last column of the range under the caret (0: the caret alone)
    std::string name;        // a warning's name, as --no-warn takes it ("offscreen")
    std::string fixit;       // the line as probably meant; empty when not known
    DiagnosticSeverity severity = DiagnosticSeverity::warning;
};

struct SceneCheck {
    std::vector<SceneDiagnostic> warnings;
    int stopStatus = 0;             // 0, or 5 / 6 exactly as the show would stop
    int stopLine = 0;               // where the stop happened (0 for 6)
    std::string stopMessage;        // the show's own error text for that stop
    SceneDiagnostic stop;           // the stop as an error at its line and column (stopStatus != 0)
    std::int64_t warningCount = 0;  // all warnings found, also those not kept
    bool limitReached = false;      // only the first kCheckedScriptByteLimit bytes were read
};

// Where a streaming check sends each diagnostic, in script order as far as it can tell
// (a check of the whole scene that names an earlier line comes with the last ones).
struct DiagnosticSink {
    void (*take)(void* context, const SceneDiagnostic& diagnostic) = nullptr;
    void* context = nullptr;
};

// The warning names, as --no-warn takes them and the diagnostics show them ([-Wname]).
const std::vector<std::string>& warningNames();
// Warnings of these names are not reported (nor counted) by any check of this process.
void silenceWarnings(const std::vector<std::string>& names);

// Reads the script at path with the show's own reader, printing nothing on standard output
// and never ending the process (a stop 5/6 is returned in stopStatus). Safe to call many
// times in one process. The first kKeptWarnings warnings are kept in script order; beyond
// them a last warning of the whole scene says how many more there were.
inline constexpr std::size_t kKeptWarnings = 10000;
SceneCheck checkScene(const char* path);
// The same, every warning handed to sink as it is found and none kept; the stop is
// returned as in checkScene and is not handed to sink.
SceneCheck checkSceneStreaming(const char* path, DiagnosticSink sink);

// The check as the explainer needs it: the warnings that name a line other than the one
// being read when they are found (those of the whole scene), and the scene as read.
struct SceneCheckForLines {
    SceneCheck check;  // its warnings: the late ones only
    SceneSettings settings;
};
SceneCheckForLines checkSceneLateWarnings(const char* path);
// A check that follows another reading line by line: checkNextLine takes the events of one
// line (its read event first) and gives the warnings that name that line.
struct CheckPass;
struct LineByLineCheckEnd {
    void operator()(CheckPass* pass) const;
};
using LineByLineCheck = std::unique_ptr<CheckPass, LineByLineCheckEnd>;
LineByLineCheck startLineByLineCheck();
std::vector<SceneDiagnostic> checkNextLine(CheckPass& pass,
                                           const std::vector<ScriptEvent>& lineEvents);

// The diagnostic as --check prints it (see authoring/diagnostic_format.h).
std::string formatDiagnostic(const char* path, const SceneDiagnostic& diagnostic);
