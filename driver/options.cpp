// The command line.
#include "driver/options.h"

#include "driver/diagnostic_options.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The synopsis and the options: printed with every command-line error, and at the top of
// the help.
constexpr std::string_view kUsage =
    "Usage: smokedots [OPTIONS] SCRIPT\n"
    "\n"
    "Options:\n"
    "  --display=window|terminal|none\n"
    "                       where the screen is shown (default: window)\n"
    "  --fps=N              frames per second, 0 to 10000 (default 70, the refresh rate\n"
    "                       of the original display mode); 0 runs frames back to back\n"
    "  --frames=N           end the show after N frames, as if a key had been pressed\n"
    "  --screenshot=FILE.png\n"
    "                       when the show ends, write the last frame to FILE.png\n"
    "  --screenshot-scale=N the screenshot as the window's 4:3 picture, 320N x 240N\n"
    "                       (1 to 8; default 1, the 320x200 palette image)\n"
    "  --record=FILE.gif|FILE.mp4|FILE.webm\n"
    "                       record the frames as presented: a looping animated GIF,\n"
    "                       H.264 video in MP4 or VP9 video in WebM, by the extension\n"
    "  --record-scale=N     the recording as the window's 4:3 picture, 320N x 240N\n"
    "                       (1 to 8; default 1 for GIF, 3 for video; a GIF at 1 is\n"
    "                       the 320x200 screen itself, as the screenshot at 1)\n"
    "  --fullscreen         start the window fullscreen (F11 or Alt+Enter leaves it)\n"
    "  --scale=N            a window of N x 320x240 pixels, N from 1 to 32 (default:\n"
    "                       the largest that fits the desktop)\n"
    "  --start-frame=N      run the first N frames at once and unseen, then show the rest\n"
    "  --screenshot-at=F1,F2,...\n"
    "                       write the screen after frame F as NAME-F.png, NAME coming\n"
    "                       from --screenshot=NAME.png\n"
    "  --watch              start the show again whenever SCRIPT changes on disk, with\n"
    "                       authoring keys (see Keys under --watch)\n"
    "  --picture=N DRAWING  print the od N block (the od line and 25 rows) for DRAWING,\n"
    "                       a text file or a PNG image drawn as it should appear\n"
    "  --invert             with --picture: the image's majority shade makes the dots\n"
    "  --thin               with --picture: thin more than 291 dots evenly to 291\n"
    "  --check              read SCRIPT as the show would and warn, on standard error,\n"
    "                       about everything it silently misreads; no show runs\n"
    "  --explain            print SCRIPT line by line with what each line does; no show\n"
    "  --no-warn=NAME,...   leave out the warnings of these names (each shows its\n"
    "                       [-WNAME]) in --check, --explain and --watch; all: every one\n"
    "  --color=auto|always|never\n"
    "                       colour the diagnostics (default auto: when standard error\n"
    "                       is a terminal and NO_COLOR is not set)\n"
    "  --format=text|json   with --check: json writes one JSON document of the\n"
    "                       diagnostics on standard output instead\n"
    "  --list-scenes        list the bundled scenes, which SCRIPT can name without a\n"
    "                       path (smokedots galaxy), and exit\n"
    "  --help               show the full help and exit\n"
    "  --version            show the version and exit\n";

constexpr std::string_view kHelpRest =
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
    "When standard input is not a terminal the show starts at once, and only the\n"
    "window, --frames or a signal can end it. With --watch the keys do authoring\n"
    "work instead (below).\n"
    "\n"
    "Keys under --watch: Space pauses and resumes, Right steps one frame while paused,\n"
    "r restarts the scene, s writes the screen to a numbered PNG (NAME-shot-N.png with\n"
    "--screenshot=NAME.png, else smokedots-shot-N.png), q or Escape ends the show;\n"
    "other keys do nothing. While paused the window's title lists these keys. When\n"
    "SCRIPT changes and has stood still for a quarter of a second, the show starts\n"
    "again with it: state, frame buffers and palette as at a fresh start, in the same\n"
    "window. Its warnings and a note go to standard error, never to standard output; a\n"
    "script that now fails (status 5 or 6) keeps the last good scene running and says\n"
    "why on standard error; the title says so until a good script is read.\n"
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
    "A picture is the 25 lines after an od line: '.' in columns 1..25 marks a dot. See\n"
    "docs/scene-format.md for every column and the pitfalls, and examples/ for scenes.\n"
    "\n"
    "Checking a scene: --check reads SCRIPT with the show's own reader and prints, on\n"
    "standard error, FILE:LINE:COLUMN: warning: MESSAGE with the line and a caret under\n"
    "the field, for each silent misreading: fields that are not all digits (with the\n"
    "value read and the line as probably meant), pictures skipped before 'm 1' or short\n"
    "of rows, objects without a picture or duration, values out of range, palettes that\n"
    "glow for good or hide the dots, no tsx/tsy, dots that leave the screen at some angle\n"
    "of the rotation, and lines that look like commands but are not. Standard output\n"
    "stays empty. Status 0: nothing to say; 1: warnings; 5 or 6: the show would stop so.\n"
    "--explain prints each line with what it does and the values as read, and for each\n"
    "picture row the dots and where they land on screen (status 0, or 5/6 as the show).\n"
    "\n"
    "Bundled scenes: a SCRIPT without a slash that is not a file in the current folder\n"
    "names a scene that comes with smokedots (share/smokedots/scenes when installed,\n"
    "scenes/ in the build folder), as in smokedots galaxy; --list-scenes lists them, each\n"
    "with the first line of its leading comment (status 1 when none is found).\n"
    "\n"
    "Exit status: 0 when the show ended with a key, the window or --frames; 128+N when\n"
    "signal N ended it (131 for Ctrl+\\); 2 for a bad command line; 5 when a picture\n"
    "breaks its limits or memory is short; 6 when no script is named or it cannot be\n"
    "opened or read; 1 when standard output, the screenshot or the recording could not\n"
    "be written, or when the window's X server went away or memory ran out for the\n"
    "window's picture (the report is printed, and one line on standard error); 2 also\n"
    "for an output file refused before the show.\n";

// A whole decimal number from min to max, nothing else.
bool parseNumber(std::string_view text, long long min, long long max, long long& value) {
    if (text.empty() || text.size() > 18) return false;
    long long result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    if (result < min || result > max) return false;
    value = result;
    return true;
}

// Frame numbers from 1, separated by commas; kept sorted and without repeats.
bool parseFrameList(std::string_view text, std::vector<std::int64_t>& frames) {
    std::vector<std::int64_t> parsed;
    while (true) {
        const std::size_t comma = text.find(',');
        long long number = 0;
        if (!parseNumber(text.substr(0, comma), 1, 1'000'000'000'000LL, number)) return false;
        parsed.push_back(number);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::sort(parsed.begin(), parsed.end());
    parsed.erase(std::unique(parsed.begin(), parsed.end()), parsed.end());
    frames = std::move(parsed);
    return true;
}

// Options that only make sense with others.
void checkCombinations(CommandLine& line) {
    if (!line.error.empty()) return;
    if (!line.platform.screenshotFrames.empty() && line.platform.screenshotPath.empty()) {
        line.error = "--screenshot-at needs --screenshot=NAME.png, which names the files";
    } else if ((line.invertPicture || line.thinPicture) && line.pictureObject == 0) {
        line.error =
            std::string(line.invertPicture ? "--invert" : "--thin") + " goes with --picture=N";
    } else if (line.pictureObject != 0 && (line.watch || line.checkScript || line.explainScript)) {
        line.error = std::string("--picture reads a drawing, not a script; it cannot go with ") +
                     (line.watch         ? "--watch"
                      : line.checkScript ? "--check"
                                         : "--explain");
    } else if (line.jsonFormat && !line.checkScript) {
        line.error = "--format=json goes with --check";
    } else if (line.watch && (line.checkScript || line.explainScript)) {
        line.error = std::string(line.checkScript ? "--check" : "--explain") +
                     " runs no show; it cannot go with --watch";
    }
}

void parseOption(std::string_view argument, CommandLine& line) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? argument.substr(equals + 1) : std::string_view{};
    const std::string quoted = platformQuotedPath(std::string(argument).c_str());
    long long number = 0;

    if (name == "--help" && !hasValue) {
        line.showHelp = true;
    } else if (name == "--version" && !hasValue) {
        line.showVersion = true;
    } else if (name == "--list-scenes" && !hasValue) {
        line.listScenes = true;
    } else if (name == "--check" && !hasValue) {
        line.checkScript = true;
    } else if (name == "--explain" && !hasValue) {
        line.explainScript = true;
    } else if (name == "--no-warn" && hasValue) {
        parseNoWarn(value, line, line.error);
    } else if ((name == "--color" || name == "--colour") && hasValue) {
        parseColour(value, line, line.error);
    } else if (name == "--format" && hasValue) {
        parseFormat(value, line, line.error);
    } else if (name == "--display" && hasValue) {
        if (value == "window") {
            line.platform.display = DisplayKind::window;
        } else if (value == "terminal") {
            line.platform.display = DisplayKind::terminal;
        } else if (value == "none") {
            line.platform.display = DisplayKind::none;
        } else {
            line.error = "unknown display in " + quoted + " (use window, terminal or none)";
            return;
        }
        line.platform.displayChosen = true;
    } else if (name == "--fps" && hasValue) {
        if (!parseNumber(value, 0, 10000, number)) {
            line.error = "bad value in " + quoted + " (a whole number from 0 to 10000)";
            return;
        }
        line.platform.framesPerSecond = static_cast<int>(number);
    } else if (name == "--frames" && hasValue) {
        if (!parseNumber(value, 0, 1'000'000'000'000LL, number)) {
            line.error = "bad value in " + quoted + " (a whole number of frames, 0 or more)";
            return;
        }
        line.platform.frameLimit = number;
    } else if (name == "--screenshot" && hasValue) {
        if (value.empty()) {
            line.error = "no file named in " + quoted;
            return;
        }
        line.platform.screenshotPath = std::string(value);
    } else if (name == "--record" && hasValue) {
        if (value.empty()) {
            line.error = "no file named in " + quoted;
            return;
        }
        line.platform.recordPath = std::string(value);
    } else if (name == "--fullscreen" && !hasValue) {
        line.platform.fullscreen = true;
    } else if (name == "--scale" && hasValue) {
        if (!parseNumber(value, 1, 32, number)) {
            line.error = "bad value in " + quoted + " (a whole number from 1 to 32)";
            return;
        }
        line.platform.windowScale = static_cast<int>(number);
    } else if (name == "--watch" && !hasValue) {
        line.watch = true;
    } else if (name == "--start-frame" && hasValue) {
        if (!parseNumber(value, 0, 1'000'000'000'000LL, number)) {
            line.error = "bad value in " + quoted + " (a whole number of frames, 0 or more)";
            return;
        }
        line.platform.startFrame = number;
    } else if (name == "--screenshot-at" && hasValue) {
        if (!parseFrameList(value, line.platform.screenshotFrames)) {
            line.error = "bad value in " + quoted +
                         " (frame numbers from 1, separated by commas, as in 10,250,700)";
            return;
        }
    } else if (name == "--picture" && hasValue) {
        if (!parseNumber(value, 1, 9, number)) {
            line.error = "bad value in " + quoted + " (an object number from 1 to 9)";
            return;
        }
        line.pictureObject = static_cast<int>(number);
    } else if (name == "--invert" && !hasValue) {
        line.invertPicture = true;
    } else if (name == "--thin" && !hasValue) {
        line.thinPicture = true;
    } else if ((name == "--screenshot-scale" || name == "--record-scale") && hasValue) {
        if (!parseNumber(value, 1, 8, number)) {
            line.error = "bad value in " + quoted + " (a whole number from 1 to 8)";
            return;
        }
        (name == "--record-scale" ? line.platform.recordScale : line.platform.screenshotScale) =
            static_cast<int>(number);
    } else if (name == "--screenshot-scale" || name == "--record-scale") {
        line.error = "option " + quoted + " needs a value, as in " + std::string(name) + "=...";
    } else if (name == "--display" || name == "--fps" || name == "--frames" ||
               name == "--screenshot" || name == "--record" || name == "--scale" ||
               name == "--start-frame" || name == "--screenshot-at" || name == "--picture") {
        line.error = "option " + quoted + " needs a value, as in " + std::string(name) + "=...";
    } else {
        line.error = "unknown option " + quoted;
    }
}

}  // namespace

CommandLine parseCommandLine(int argumentCount, char** arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argumentCount && line.error.empty(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            parseOption(argument, line);
        } else if (line.scriptPath == nullptr) {
            line.scriptPath = arguments[i];
        } else {
            line.error = "more than one script named (" + platformQuotedPath(line.scriptPath) +
                         " and " + platformQuotedPath(arguments[i]) + ")";
        }
    }
    checkCombinations(line);
    if (line.scriptPath != nullptr) {
        std::string_view script = line.scriptPath;
        const std::size_t slash = script.find_last_of('/');
        line.platform.windowTitle =
            "smokedots - " +
            std::string(slash == std::string_view::npos ? script : script.substr(slash + 1));
    }
    return line;
}

const char* usageText() {
    return kUsage.data();
}

const char* helpText() {
    static const std::string help = std::string(kUsage) + std::string(kHelpRest);
    return help.c_str();
}
