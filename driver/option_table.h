// The options of the command line, one row each: the parser (getopt_long), the usage
// printed by --help and the completion all follow this table. A new option is one row
// here and a field in CommandLine.
#pragma once

#include <span>
#include <string>

#include "driver/options.h"

enum class OptionValue { none, required };

struct OptionRow {
    const char* name;  // the long name, without "--"
    char shortName;    // '\0' when there is none
    OptionValue value;
    const char* valueName;  // shown in the usage as --name=VALUENAME; nullptr without a value
    const char* help;       // the usage's lines for it, '\n' between them
    // Takes the option into the line: value is its value ("" when it takes none), spelled
    // the option as "--name=value" for messages. Returns what is wrong with the value, ""
    // when it was taken.
    std::string (*take)(CommandLine& line, const char* value, const std::string& spelled);
};

std::span<const OptionRow> optionTable();
