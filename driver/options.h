// The command line: options for where the show goes and how fast, and the script's path.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

struct CommandLine {
    PlatformOptions platform;
    const char* scriptPath = nullptr;  // nullptr: no script was named
    bool showHelp = false;
    bool showVersion = false;
    bool watch = false;          // --watch: reload the script when it changes; authoring keys
    int pictureObject = 0;       // --picture=N: print the od block of the drawing; 0: no
    bool invertPicture = false;  // --invert: the other shade of the image makes the dots
    bool thinPicture = false;    // --thin: thin a drawing of more than 291 dots evenly
    bool checkScript = false;    // --check: diagnostics of the script, no show
    bool explainScript = false;  // --explain: the script line by line in words, no show
    bool listScenes = false;     // --list-scenes: list the bundled scenes and exit
    bool lsp = false;            // --lsp: a language server on standard input and output
    bool jsonFormat = false;     // --format=json: --check writes one JSON document
    enum class Colour { automatic, always, never } colour = Colour::automatic;  // --color
    std::vector<std::string> silencedWarnings;  // --no-warn=NAME,...: names, or all of them
    std::string error;  // not empty: the command line is wrong, and this says how
};

// The SCRIPT that stands for standard input.
inline constexpr const char* kStandardInputScript = "-";

// Reads the arguments (getopt_long may reorder them: options first, then the script).
CommandLine parseCommandLine(int argumentCount, char** arguments);
// An X window id as --window-id and XSCREENSAVER_WINDOW give it: decimal (a leading 0 is
// still decimal) or 0x hexadecimal, 1 to 2^32 - 1, nothing before or after it.
bool parseWindowId(const char* text, unsigned long& id);
// The window that XSCREENSAVER_WINDOW names, taken into options when the show is to be
// drawn in a window and --window-id named none; false, with one line on standard error,
// when it holds something other than a window id (it is ignored when empty).
bool takeScreensaverWindow(PlatformOptions& options);
// The synopsis and the options, made from the option table: the top of the help.
const char* usageText();
// All that --help prints: the usage, the displays, the keys, the scene folder this
// program finds and the exit statuses.
const char* helpText();
// The second line of every command-line error: where the whole story is.
inline constexpr const char* kTryHelp = "Try 'smokedots --help' for more information.\n";
// What --version prints.
const char* versionText();
