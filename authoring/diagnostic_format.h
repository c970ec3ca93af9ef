// How the checker's diagnostics are shown: in GCC's form, which editors' quickfix lists
// read ("FILE:LINE:COLUMN: warning: MESSAGE [-Wname]", the script line, a caret with a
// tilde under the rest of the field, and the line as probably meant), optionally in GCC's
// colours; a closing count; and the same as JSON for editors and other tools.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/scene_check.h"

// Colour for every diagnostic this process formats (off until set).
void setDiagnosticColour(bool colour);

// The whole diagnostic, ending in a line feed: the location line, and for a diagnostic at
// a line that line (control bytes shown as escapes, as in paths), the caret and the fix-it.
// A diagnostic of the whole scene is "FILE: warning: MESSAGE [-Wname]"; an error without a
// line (a script that cannot be opened) is "smokedots: error: MESSAGE".
std::string formatDiagnostic(const char* path, const SceneDiagnostic& diagnostic);
// Only the location line, without colour or line feed, for one-line reports after the
// program's name (platformReportError): an error of no line reads "error: MESSAGE".
std::string diagnosticHeadline(const char* path, const SceneDiagnostic& diagnostic);
// "2 warnings, 1 error"; empty when both are 0.
std::string diagnosticSummary(std::int64_t warnings, std::int64_t errors);

// The script line as the caret display shows it: zero bytes as spaces, control bytes and
// bytes outside well-formed UTF-8 as escapes; tabs and backslashes as they are. Messages,
// which may quote the script, are shown the same way.
std::string shownSourceLine(const std::string& line);

// JSON: a string of text's bytes (bytes outside well-formed UTF-8 become U+FFFD), and
// one diagnostic as an object of the schema in docs/scene-format.md.
std::string jsonString(const std::string& text);
std::string jsonDiagnostic(const char* path, const SceneDiagnostic& diagnostic);
