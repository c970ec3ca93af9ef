// What --help and --version print. The options' part is made from the option table, so
// that a new option shows up in the help by its row alone; the folders named are the
// ones this program finds where it runs (installed, or in the build folder).
#include <algorithm>
#include <string>
#include <string_view>

#include "driver/option_table.h"
#include "driver/options.h"

namespace {

// The column where the options' descriptions start, and the widest option written
// before it on the same line.
constexpr std::size_t kDescriptionColumn = 23;
// The 3 is the two-space indent and at least one blank before the description. An option of 20
// characters fills columns 0 to 21 and leaves column 22 blank; one of 21 would touch its
// description and is given a line to itself.
constexpr std::size_t kWidestInline = kDescriptionColumn - 3;

// The widest line of the help, so that an 80-column terminal never breaks one.
constexpr std::size_t kHelpWidth = 79;

constexpr std::string_view kHelpIntroduction =
    "Shows the smoke-trail dot show of the scene script SCRIPT: a file, - for\n"
    "standard input, or the name of a bundled scene or one of your own (smokedots\n"
    "galaxy; --list-scenes lists them).\n";

constexpr std::string_view kHelpDetails =
    "\n"
    "The script's settings are printed as they are read, then \"Press any key to\n"
    "begin.\". A key starts the show and the next key ends it; then the frame rate\n"
    "and the depth extremes are reported. Standard output holds only this text;\n"
    "errors go to standard error. Closing the window, Ctrl+C, SIGINT, SIGTERM and\n"
    "SIGHUP end the show like a key. In the window, F11 or Alt+Enter switch\n"
    "fullscreen. When standard input is not a terminal the show starts at once.\n"
    "\n"
    "Keys under --watch: Space pauses and resumes, Right steps one frame and Left\n"
    "one back, , and . halve and double the speed, r restarts the scene, s writes\n"
    "the screen as a PNG, q or Escape ends the show.\n"
    "\n"
    "Exit status: 0 when the show ended as asked; 1 when an output could not be\n"
    "written, a --screenshot-at frame was not reached, the window was lost or cannot\n"
    "be drawn into, --check warned, --list-scenes found none or --lsp's client left;\n"
    "2 for a bad command line, an output refused before the show, a bad\n"
    "XSCREENSAVER_WINDOW or --picture drawing; 5 when a picture breaks its limits or\n"
    "memory is short; 6 when no script could be read; 128+N after signal N (141: a\n"
    "closed pipe; drawn into another program's window, the show ends by the signal).\n"
    "\n"
    "The manual page (man smokedots) and README.md tell the whole story: the\n"
    "displays and keys, screenshots and recordings, --picture, --check and\n"
    "--explain, the scene format (scene-format.md) and every exit status.\n";

// Words of the option's help, refilled to the help's width from the description column.
std::string wrappedHelp(std::string_view help) {
    std::string lines;
    std::size_t column = kDescriptionColumn;
    while (!help.empty()) {
        const std::size_t start = help.find_first_not_of(" \n");
        if (start == std::string_view::npos) break;
        help.remove_prefix(start);
        const std::size_t end = std::min(help.find_first_of(" \n"), help.size());
        const std::string_view word = help.substr(0, end);
        help.remove_prefix(end);
        if (column > kDescriptionColumn && column + 1 + word.size() > kHelpWidth) {
            lines += "\n" + std::string(kDescriptionColumn, ' ');
            column = kDescriptionColumn;
        } else if (column > kDescriptionColumn) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
    }
    return lines;
}

std::string optionLines() {
    std::string lines;
    for (const OptionRow& option : optionTable()) {
        std::string left = "  ";
        if (option.shortName != '\0') left += std::string("-") + option.shortName + ", ";
        left += std::string("--") + option.name;
        if (option.valueName != nullptr) left += std::string("=") + option.valueName;
        if (left.size() - 2 > kWidestInline) {
            left += "\n" + std::string(kDescriptionColumn, ' ');
        } else {
            left.resize(kDescriptionColumn, ' ');
        }
        lines += left + wrappedHelp(option.help) + '\n';
    }
    return lines;
}

// "TEXT FOLDER.", with the folder on a line of its own when the two do not fit the
// help's width (a home folder's path is as long as the user's name).
std::string folderLine(std::string_view text, const std::string& folder) {
    const bool fits = text.size() + 1 + folder.size() + 1 <= kHelpWidth;
    return std::string(text) + (fits ? " " : "\n  ") + folder + ".\n";
}

// Where this program's scenes and documentation are, as it finds them.
std::string folderLines() {
    const std::string scenes = platformSceneFolder();
    std::string lines = scenes.empty() ? "\nNo folder of bundled scenes was found.\n"
                                       : "\n" + folderLine("The bundled scenes are in", scenes);
    const std::string users = platformUserSceneFolder();
    if (!users.empty()) lines += folderLine("Your own scenes are looked for first, in", users);
    const std::string documents = platformDocumentFolder();
    if (!documents.empty()) lines += folderLine("The documentation is in", documents);
    return lines;
}

}  // namespace

const char* usageText() {
    static const std::string usage = "Usage: smokedots [OPTIONS] SCRIPT\n" +
                                     std::string(kHelpIntroduction) + "\nOptions:\n" +
                                     optionLines();
    return usage.c_str();
}

// GNU's closing lines: where bugs go and the home page.
const char* helpText() {
    static const std::string help = usageText() + std::string(kHelpDetails) + folderLines() +
                                    "\nReport bugs to: " SMOKEDOTS_BUG_TRACKER
                                    "\nsmokedots home page: <" SMOKEDOTS_HOMEPAGE ">\n";
    return help.c_str();
}

// The compiler joins these pieces into one literal, so SMOKEDOTS_VERSION has to be a quoted string
// and not a bare number. A literal lasts for the whole run, so no static string is needed here.
// The blank between the first quote and the macro must stay, or the name would be read as a
// literal suffix.
const char* versionText() {
    return "smokedots " SMOKEDOTS_VERSION
           "\n"
           "Copyright (C) 2026 the smokedots authors\n"
           "License MIT: <https://spdx.org/licenses/MIT.html>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
