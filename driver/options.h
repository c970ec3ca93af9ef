// The command line: options for where the show goes and how fast, and the script's path.
#pragma once

#include <string>

#include "platform/platform.h"

struct CommandLine {
    PlatformOptions platform;
    const char* scriptPath = nullptr;  // nullptr: no script was named
    bool showHelp = false;
    bool showVersion = false;
    bool checkScript = false;    // --check: diagnostics of the script, no show
    bool explainScript = false;  // --explain: the script line by line in words, no show
    bool listScenes = false;     // --list-scenes: list the bundled scenes and exit
    std::string error;           // not empty: the command line is wrong, and this says how
};

CommandLine parseCommandLine(int argumentCount, char** arguments);
// The synopsis and the options, shown with every command-line error.
const char* usageText();
// All that --help prints: the usage, the displays, the keys and the exit statuses.
const char* helpText();
