// What --help and --version print. The options' part is made from the option table, so
// that a new option shows up in the help by its row alone; the folders named are the
// ones this program finds where it runs (installed, or in the build folder).
#include <string>
#include <string_view>

#include "driver/option_table.h"
#include "driver/options.h"

namespace {

// The column where the options' descriptions start, and the widest option written
// before it on the same line.
constexpr std::size_t kDescriptionColumn = 23;
constexpr std::size_t kWidestInline = kDescriptionColumn - 3;

constexpr std::string_view kHelpDetails =
    "\n"
    "Runs the smoke-trail dot show described by the scene script SCRIPT. The script's\n"
    "settings are printed as they are read, then \"Press any key to begin.\". A key starts\n"
    "the show and the next key ends it; then the average frame rate and the depth\n"
    "extremes are reported. Standard output holds exactly this text; when it is not a\n"
    "terminal no escape sequence is written to it. Errors go to standard error.\n"
    "\n"
    "Displays:\n"
    "  window    a resizable window showing the 320x200 screen as a 4:3 picture, with\n"
    "            sharp pixels and black bars when the window has another shape. When no\n"
    "            window can be opened, one line on standard error says so and the show\n"
    "            goes on in the terminal if standard output is one, else without display.\n"
    "            The window also shows the text screen before and after the show (the\n"
    "            summary lines, the prompt and the report, as the terminal gets them).\n"
    "  terminal  the screen drawn in the terminal with coloured half-block characters:\n"
    "            24-bit colour when COLORTERM is truecolor or 24bit, else 256 colours,\n"
    "            16 on a TERM without colours. On a slow link the show keeps its pace\n"
    "            and the picture is updated as often as the link allows.\n"
    "  none      no picture; the show runs as usual (for tests and recordings).\n"
    "\n"
    "Keys: any key typed in the terminal or pressed in the window starts the show and\n"
    "any key ends it; a modifier such as Shift alone is not a key. A key typed in the\n"
    "terminal to end the show is left waiting for whatever reads it next. In the window,\n"
    "Alt+Enter and F11 switch fullscreen on and off without ending the show (the picture\n"
    "letterboxed over the whole screen, also without a window manager); the mouse cursor\n"
    "hides in fullscreen and after two seconds without moving. Closing the window, or\n"
    "another program destroying it (xdotool windowclose, xkill), ends the show like a\n"
    "key, and so do Ctrl+C, SIGINT, SIGTERM and SIGHUP (the report is still printed).\n"
    "Ctrl+\\ ends the program at once (no report); Ctrl+Z stops it with the terminal\n"
    "given back, fg redraws the picture; Ctrl+S is a key.\n"
    "When standard input is not a terminal, or SCRIPT is - (the script is read from\n"
    "standard input), the show starts at once, and only the window, --frames or a\n"
    "signal can end it. With neither standard input nor standard output a terminal (as\n"
    "from a desktop menu) the window then keeps the report until the next key. At the\n"
    "prompt the window's close button ends the program (status 129). With --watch the\n"
    "keys do authoring work instead (below).\n"
    "\n"
    "Keys under --watch: Space pauses and resumes, Right steps one frame while paused\n"
    "and Left goes one frame back, , and . halve and double the speed (1/4 to 4 times;\n"
    "the report's rate stays the show's own), r restarts the scene, s writes the\n"
    "screen as NAME-F.png for frame F of the scene (NAME from --screenshot=NAME.png,\n"
    "else the script's name; NAME-F-2.png and on when taken), q or Escape ends the\n"
    "show; other keys do nothing. The title counts the frames and gives the rate;\n"
    "while paused it lists these keys.\n"
    "When SCRIPT changes and has stood still for a quarter of a second, the show\n"
    "starts again with it: state, frame buffers and palette as at a fresh start, in\n"
    "the same window; the new script is read and checked beside the show, which keeps\n"
    "its pace. Its warnings and a note go to standard error, never to standard output;\n"
    "a script that now fails (status 5 or 6), or is no longer a regular file, keeps the\n"
    "last good scene running and says why on standard error; the title says so until\n"
    "a good script is read. A SCRIPT that is not a regular file (a FIFO, a pipe) is\n"
    "read once and not watched.\n"
    "\n"
    "Pictures: smokedots --picture=N DRAWING prints a complete od N block to paste into\n"
    "a script, for a drawing given the way it should look on the screen (the block is\n"
    "the drawing transposed, as the show reads pictures). A text drawing is at most\n"
    "25x25 characters, any non-blank character a dot; a smaller one is centred. A PNG\n"
    "image is scaled down to fit 25x25 by area averaging; the shade that covers less of\n"
    "the image (or the opaque part of an image with transparency) makes the dots, and\n"
    "--invert swaps that. More than 291 dots is an error that says how many, unless\n"
    "--thin is given. A drawing that cannot be read, is empty or is too large: one line\n"
    "on standard error and status 2.\n"
    "\n"
    "The screenshot is a 320x200 PNG of palette indices with the show's 256 colours and\n"
    "a pixel shape of 5 wide to 6 tall, as the screen showed it; scaled, an RGB PNG of\n"
    "the window's picture. Recordings run at the show's pace (--fps=0 at 70 frames a\n"
    "second); a GIF keeps at most 50 frames a second and a video at most 70, dropping\n"
    "frames evenly above that. Videos are yuv420p without sound. A GIF keeps the show's\n"
    "palette: where the 4:3 picture mixes two pixels, the nearest colour. Files are written\n"
    "under a temporary name beside the target and renamed when complete; devices and\n"
    "pipes are written in place. Output files are checked before the show: a file that\n"
    "cannot be made, an unknown extension, the script itself, or one file for both stops\n"
    "the program with one line on standard error and status 2. A write that fails\n"
    "later (a full disk) says so on standard error, leaves any earlier file of that name\n"
    "as it was, and makes the exit status 1.\n"
    "\n"
    "Scene scripts: one command a line, chosen by the letter in column 0, with its\n"
    "numbers at fixed columns and written with leading zeros; other lines are comments.\n"
    "  ir/iy/ip NNN  roll/yaw/pitch increment a frame   sr/sy/sp NNN  starting angles\n"
    "  hx/hy NNN     screen offsets                     w XXX YYY     wind shift\n"
    "  m 1 | m 2     DOT (dots drawn) or POLYGONS mode  os N          number of objects\n"
    "  ol N  DDD     frames object N is shown           od N          picture of object N\n"
    "  tsx/tsy NN    X/Y scale in tenths                z NN          morph periods\n"
    "  pFFF LLL  RR rr GG gg BB bb   palette ramp of entries FFF..LLL from (RR,GG,BB)\n"
    "                                to (rr,gg,bb), each 0..63\n"
    "A picture is the 25 lines after an od line: '.' in columns 1..25 marks a dot.\n"
    "scene-format.md in the documentation tells every column and the pitfalls.\n"
    "\n"
    "Checking a scene: --check reads SCRIPT with the show's own reader and prints, on\n"
    "standard error, FILE:LINE:COLUMN: warning: MESSAGE [-WNAME] with the line, a caret\n"
    "under the field and the line as probably meant, for each silent misreading: fields\n"
    "that are not all digits, pictures skipped before 'm 1' or short of rows, objects\n"
    "without a picture or duration, values out of range, palettes that glow for good or\n"
    "hide the dots, no tsx/tsy, dots that leave the screen at some angle of the rotation,\n"
    "and lines that look like commands but are not. A stop of the show is an error in\n"
    "that form; a last line counts them (2 warnings, 0 errors). --no-warn=NAME leaves a\n"
    "kind out, --color colours them, --format=json writes them as JSON on standard output\n"
    "instead. Standard output otherwise stays empty. Status 0: nothing to say; 1:\n"
    "warnings; 5 or 6: the show would stop so.\n"
    "--explain prints each line with what it does and the values as read, and for each\n"
    "picture row the dots and where they land on screen (status 0, or 5/6 as the show).\n"
    "\n"
    "Bundled scenes: a SCRIPT without a slash that is not a file in the current folder\n"
    "names a scene that comes with smokedots, as in smokedots galaxy, or one of your own\n"
    "in $XDG_DATA_HOME/smokedots/scenes (else ~/.local/share/smokedots/scenes), which is\n"
    "looked in first; --list-scenes lists them all, each with where it comes from and the\n"
    "first line of its leading comment (status 1 when none is found). A name a small edit\n"
    "away from a known one is answered with 'did you mean'.\n"
    "Exit status: 0 when the show ended with a key, the window or --frames; 128+N when\n"
    "signal N ended it (131 for Ctrl+\\; drawn into another program's window, the show\n"
    "ends by the signal itself); 2 for a bad command line or XSCREENSAVER_WINDOW; 5 when\n"
    "a picture breaks its limits or memory is short; 6 when no script is named or it\n"
    "cannot be opened or read; 1 when standard output, the screenshot or the recording\n"
    "could not be written, or when the window's X server went away or memory ran out\n"
    "for the window's picture (the report is printed, and one line on standard error),\n"
    "or the window to draw into cannot be drawn into; 2 also for an output file refused\n"
    "before the show (a missing or closed folder, the script itself, standard output,\n"
    "where the show's text goes: only /dev/null takes both).\n";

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
        lines += left;
        for (const char c : std::string_view(option.help)) {
            lines += c;
            if (c == '\n') lines += std::string(kDescriptionColumn, ' ');
        }
        lines += '\n';
    }
    return lines;
}

// Where this program's scenes and documentation are, as it finds them.
std::string folderLines() {
    const std::string scenes = platformSceneFolder();
    std::string lines = scenes.empty() ? "\nNo folder of bundled scenes was found.\n"
                                       : "\nThe bundled scenes are in " + scenes + ".\n";
    const std::string users = platformUserSceneFolder();
    if (!users.empty()) {
        lines += "Your own scenes are looked for first, in " + users + ".\n";
    }
    const std::string documents = platformDocumentFolder();
    if (!documents.empty()) lines += "The documentation is in " + documents + ".\n";
    return lines;
}

}  // namespace

const char* usageText() {
    static const std::string usage =
        "Usage: smokedots [OPTIONS] SCRIPT\n\nOptions:\n" + optionLines();
    return usage.c_str();
}

const char* helpText() {
    static const std::string help = usageText() + std::string(kHelpDetails) + folderLines();
    return help.c_str();
}

const char* versionText() {
    return "smokedots " SMOKEDOTS_VERSION
           "\n"
           "Copyright (C) 2026 the smokedots authors\n"
           "License MIT: <https://spdx.org/licenses/MIT.html>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
