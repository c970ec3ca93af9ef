// The values of the options that shape --check's diagnostics: --no-warn, --color, --format.
#pragma once

#include <string>
#include <string_view>

#include "driver/options.h"

// Each takes an option's value into the line; false, with error saying why (quoting
// spelled, the option and its value as typed), for a value it does not know.
// --no-warn=NAME,NAME..., "all" among them for every one.
bool parseNoWarn(std::string_view value, const std::string& spelled, CommandLine& line,
                 std::string& error);
// --color=auto|always|never.
bool parseColour(std::string_view value, const std::string& spelled, CommandLine& line,
                 std::string& error);
// --format=text|json.
bool parseFormat(std::string_view value, const std::string& spelled, CommandLine& line,
                 std::string& error);

// Whether diagnostics on standard error are coloured under the command line's --color.
bool diagnosticsInColour(const CommandLine& line);
