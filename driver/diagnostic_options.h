// The values of the options that shape --check's diagnostics: --no-warn, --color, --format.
#pragma once

#include <string>
#include <string_view>

#include "driver/options.h"

// --no-warn=NAME,NAME... or --no-warn=all; false, with error saying why, for an unknown name.
bool parseNoWarn(std::string_view value, CommandLine& line, std::string& error);
// --color=auto|always|never (also "--colour").
bool parseColour(std::string_view value, CommandLine& line, std::string& error);
// --format=text|json.
bool parseFormat(std::string_view value, CommandLine& line, std::string& error);

// Whether diagnostics on standard error are coloured under the command line's --color.
bool diagnosticsInColour(const CommandLine& line);
