// The shapes of script lines as an author means them, for the checker's messages.
#pragma once

#include <string>
#include <vector>

#include "authoring/scene_lines.h"

// A line written the way a command is: its letters, then a number where it belongs.
bool looksLikeCommand(const std::string& text);
// A comment: a line starting with '#', ';' or "//", or a line of words.
bool looksLikeComment(const std::string& text);
// A line that is nearly a command (upper case, leading blanks, an unknown second letter):
// why the show does not take it, or empty when it does not look like one.
std::string nearCommand(const std::string& text);
// The line rewritten with every numeric field (fields: its field events, in order) in full
// from the numbers as the author typed them; a negative angle becomes the same turn
// counted forward. Empty when the typed numbers do not fit the fields.
std::string suggestedLine(const ScriptEvent& read, const std::vector<const ScriptEvent*>& fields,
                          bool angle);
