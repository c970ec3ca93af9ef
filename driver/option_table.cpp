// The options and what each one does with its value.
#include "driver/option_table.h"

#include "driver/diagnostic_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An option whose value one of the diagnostic options' parsers takes.
template <bool (*parse)(std::string_view, const std::string&, CommandLine&, std::string&)>
std::string takeParsed(CommandLine& line, const char* value, const std::string& spelled) {
    // The parser's bool is not looked at: an empty error is what counts as taken, so a parser that
    // refuses a value has to write a message.
    std::string error;
    parse(value, spelled, line, error);
    return error;
}

// The messages for frame numbers spell this limit out as text, in kFramesExpected and under
// --screenshot-at, so a change here has to be made there too.
constexpr long long kMostFrames = 1'000'000'000'000LL;

// A whole decimal number from min to max, nothing else; leading zeros count for nothing.
bool parseNumber(std::string_view text, long long min, long long max, long long& value) {
    // This also refuses the empty pieces of a list, as in "1,,2" or "10,".
    if (text.empty()) return false;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    // Eighteen digits stay below the largest long long, about 9.2e18, so the loop cannot overflow.
    // The zeros are gone by now, so a long "000...070" still passes as 70, and "000" keeps its
    // last zero.
    if (text.size() > 18) return false;
    long long result = 0;
    for (char c : text) {
        // Signs, spaces and decimal points end here too, so the result is never negative.
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    if (result < min || result > max) return false;
    // Written only on success; a caller's variable keeps its old value after a refusal.
    value = result;
    return true;
}

// Frame numbers from 1, separated by commas; kept sorted and without repeats.
bool parseFrameList(std::string_view text, std::vector<std::int64_t>& frames) {
    // Collected apart, so that a list with a bad number in the middle leaves frames as it was.
    std::vector<std::int64_t> parsed;
    while (true) {
        const std::size_t comma = text.find(',');
        long long number = 0;
        // Without a further comma, the length is npos and substr takes the whole rest, which is
        // the last number.
        if (!parseNumber(text.substr(0, comma), 1, kMostFrames, number)) return false;
        parsed.push_back(number);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // unique removes only neighbours that are equal, so the sort has to come first: "250,10,10"
    // becomes 10, 250.
    std::sort(parsed.begin(), parsed.end());
    parsed.erase(std::unique(parsed.begin(), parsed.end()), parsed.end());
    // The list replaces the former one, so of two --screenshot-at options the later counts alone.
    frames = std::move(parsed);
    return true;
}

// The option is quoted whole, name and value, so the user sees which of several options is meant;
// expected completes the message in brackets.
std::string badValue(const std::string& spelled, const char* expected) {
    return "bad value in " + platformQuotedPath(spelled.c_str()) + " (" + expected + ")";
}

// A number option: the value from min to max into target, else the message.
template <typename Number>
std::string takeNumber(const char* value, const std::string& spelled, long long min, long long max,
                       const char* expected, Number& target) {
    long long number = 0;
    if (!parseNumber(value, min, max, number)) return badValue(spelled, expected);
    // The range is checked as long long before this cast, so min and max must both fit into
    // Number, or the value would be changed silently.
    target = static_cast<Number>(number);
    return {};
}

// Only an empty name is refused, as in "--record=". Neither the extension nor whether the file can
// be written is looked at here.
std::string takeFileName(const char* value, const std::string& spelled, std::string& target) {
    if (*value == '\0') return "no file named in " + platformQuotedPath(spelled.c_str());
    target = value;
    return {};
}

constexpr const char* kFramesExpected = "a whole number of frames from 0 to 1000000000000";

// A row's index serves as its getopt_long code when it has no short name: "frames", at index 2,
// gets 256 + 2 = 258. The codes are worked out from the table on each parse, so rows may be moved
// freely, but names and short names must stay unique. The functions capture nothing, as a plain
// function pointer requires, so whatever an option sets has to live in CommandLine.
const OptionRow kOptions[] = {
    {"display", '\0', OptionValue::required, "window|terminal|none",
     "where the screen is shown (default: window)",
     [](CommandLine& line, const char* value, const std::string& spelled) -> std::string {
         // The view makes == compare the characters and not the pointers. Case counts: "Window" is
         // unknown.
         const std::string_view kind = value;
         if (kind == "window") {
             line.platform.display = DisplayKind::window;
         } else if (kind == "terminal") {
             line.platform.display = DisplayKind::terminal;
         } else if (kind == "none") {
             line.platform.display = DisplayKind::none;
         } else {
             return "unknown display in " + platformQuotedPath(spelled.c_str()) +
                    " (use window, terminal or none)";
         }
         // Set for "window" as well, so that asking for the default can be told from saying
         // nothing. An unknown kind returns before this and changes neither field.
         line.platform.displayChosen = true;
         return {};
     }},
    {"fps", '\0', OptionValue::required, "N",
     "frames per second, 0 to 10000 (default 70, the refresh rate\n"
     "of the original display mode); 0 runs frames back to back",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         return takeNumber(value, spelled, 0, 10000, "a whole number from 0 to 10000",
                           line.platform.framesPerSecond);
     }},
    {"frames", '\0', OptionValue::required, "N",
     "end the show after N frames, as if a key had been pressed",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         return takeNumber(value, spelled, 0, kMostFrames, kFramesExpected,
                           line.platform.frameLimit);
     }},
    {"screenshot", '\0', OptionValue::required, "FILE.png",
     "when the show ends, write the last frame to FILE.png",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         // The path may come before or after --screenshot-at; that the two belong together is
         // checked once all options are read.
         return takeFileName(value, spelled, line.platform.screenshotPath);
     }},
    {"screenshot-scale", '\0', OptionValue::required, "N",
     "the screenshot as the window's 4:3 picture, 320N x 240N\n"
     "(1 to 8; default 1, the 320x200 palette image)",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         return takeNumber(value, spelled, 1, 8, "a whole number from 1 to 8",
                           line.platform.screenshotScale);
     }},
    {"record", '\0', OptionValue::required, "FILE.gif|FILE.mp4|FILE.webm",
     "record the frames as presented: a looping animated GIF,\n"
     "H.264 video in MP4 or VP9 video in WebM, by the extension",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         return takeFileName(value, spelled, line.platform.recordPath);
     }},
    {"record-scale", '\0', OptionValue::required, "N",
     "the recording as the window's 4:3 picture, 320N x 240N\n"
     "(1 to 8; default 1 for GIF, 3 for video; a GIF at 1 is\n"
     "the 320x200 screen itself, as the screenshot at 1)",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         return takeNumber(value, spelled, 1, 8, "a whole number from 1 to 8",
                           line.platform.recordScale);
     }},
    {"fullscreen", '\0', OptionValue::none, nullptr,
     "start the window fullscreen (F11 or Alt+Enter leaves it)",
     [](CommandLine& line, const char*, const std::string&) {
         line.platform.fullscreen = true;
         return std::string();
     }},
    {"scale", '\0', OptionValue::required, "N",
     "a window of N x 320x240 pixels, N from 1 to 32 (default:\n"
     "the largest that fits the desktop)",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         return takeNumber(value, spelled, 1, 32, "a whole number from 1 to 32",
                           line.platform.windowScale);
     }},
    {"window-id", '\0', OptionValue::required, "ID",
     "draw the show into that existing X window (a screensaver's),\n"
     "decimal or 0x hexadecimal: at once, for ever, nothing on\n"
     "standard output, ended by SIGTERM itself",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         unsigned long id = 0;
         if (!parseWindowId(value, id))
             return badValue(spelled, "an X window id such as 0x1e00002");
         // A window id set here is not 0, which makes takeScreensaverWindow leave it alone, so it
         // wins over XSCREENSAVER_WINDOW.
         line.platform.foreignWindow = id;
         // Options act in the order given: this overrides an earlier --display, and a later
         // --display overrides this.
         line.platform.display = DisplayKind::window;
         line.platform.displayChosen = true;
         return std::string();
     }},
    {"root", '\0', OptionValue::none, nullptr,
     "the same on the root window (the desktop's background), or\n"
     "on the window that XSCREENSAVER_WINDOW names",
     [](CommandLine& line, const char*, const std::string&) {
         // XSCREENSAVER_WINDOW is not read here but in takeScreensaverWindow, which clears this
         // flag again when the variable names a window.
         line.platform.rootWindow = true;
         line.platform.display = DisplayKind::window;
         line.platform.displayChosen = true;
         return std::string();
     }},
    {"scene", '\0', OptionValue::required, "NAME",
     "the script to show, as SCRIPT names it (the one form a\n"
     "screensaver's settings read back)",
     [](CommandLine& line, const char* value, const std::string& spelled) -> std::string {
         if (*value == '\0') return "no scene named in " + platformQuotedPath(spelled.c_str());
         // This catches a second --scene. A SCRIPT beside --scene is caught in readOptions, which
         // takes the plain arguments only after all options.
         if (line.scriptPath != nullptr) {
             return "more than one script named (" + platformQuotedPath(line.scriptPath) + " and " +
                    platformQuotedPath(value) + ")";
         }
         // The pointer is kept, not a copy: it points into the program's arguments, which must
         // outlive the line.
         line.scriptPath = value;
         return {};
     }},
    {"start-frame", '\0', OptionValue::required, "N",
     "run the first N frames at once and unseen, then show the rest",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         return takeNumber(value, spelled, 0, kMostFrames, kFramesExpected,
                           line.platform.startFrame);
     }},
    {"screenshot-at", '\0', OptionValue::required, "F1,F2,...",
     "write the screen after frame F as NAME-F.png, NAME coming\n"
     "from --screenshot=NAME.png",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         // Frames count from 1 here, so "0,10" is refused, while --frames and --start-frame take
         // 0.
         if (parseFrameList(value, line.platform.screenshotFrames)) return std::string();
         return badValue(spelled,
                         "frame numbers from 1 to 1000000000000, separated by commas, "
                         "as in 10,250,700");
     }},
    {"watch", '\0', OptionValue::none, nullptr,
     "start the show again whenever SCRIPT changes on disk, with\n"
     "authoring keys (see Keys under --watch)",
     [](CommandLine& line, const char*, const std::string&) {
         // Just the flag: clashes with --check, --explain, --picture or standard input are found
         // by checkCombinations, so the order of the options does not matter.
         line.watch = true;
         return std::string();
     }},
    {"picture", '\0', OptionValue::required, "N DRAWING",
     "print the od N block (the od line and 25 rows) for DRAWING,\n"
     "a text file or a PNG image drawn as it should appear",
     [](CommandLine& line, const char* value, const std::string& spelled) {
         // Only N is this option's value; DRAWING arrives as the plain argument and lands in
         // scriptPath. The range starts at 1 because checkCombinations reads a pictureObject of 0
         // as no --picture at all.
         return takeNumber(value, spelled, 1, 9, "an object number from 1 to 9",
                           line.pictureObject);
     }},
    {"invert", '\0', OptionValue::none, nullptr,
     "with --picture: the image's majority shade makes the dots",
     [](CommandLine& line, const char*, const std::string&) {
         // Allowed before --picture on the command line, since the need for it is checked at the
         // end.
         line.invertPicture = true;
         return std::string();
     }},
    {"thin", '\0', OptionValue::none, nullptr,
     "with --picture: thin more than 291 dots evenly to 291",
     [](CommandLine& line, const char*, const std::string&) {
         line.thinPicture = true;
         return std::string();
     }},
    {"check", '\0', OptionValue::none, nullptr,
     "read SCRIPT as the show would and warn, on standard error,\n"
     "about everything it silently misreads; no show runs",
     [](CommandLine& line, const char*, const std::string&) {
         // May be combined with --explain, but not with --watch, --picture or --lsp. --format=json
         // depends on this flag.
         line.checkScript = true;
         return std::string();
     }},
    {"explain", '\0', OptionValue::none, nullptr,
     "print SCRIPT line by line with what each line does; no show",
     [](CommandLine& line, const char*, const std::string&) {
         line.explainScript = true;
         return std::string();
     }},
    {"no-warn", '\0', OptionValue::required, "NAME,...",
     "leave out the warnings of these names (each shows its\n"
     "[-WNAME]) in --check, --explain and --watch; all: every one",
     takeParsed<parseNoWarn>},
    {"color", '\0', OptionValue::required, "auto|always|never",
     "colour the diagnostics (default auto: when standard error\n"
     "is a terminal and NO_COLOR is not set)",
     takeParsed<parseColour>},
    {"format", '\0', OptionValue::required, "text|json",
     "with --check: json writes one JSON document of the\n"
     "diagnostics on standard output instead",
     takeParsed<parseFormat>},
    {"lsp", '\0', OptionValue::none, nullptr,
     "a language server (LSP) for editors, on standard input\n"
     "and output: findings, hovers, completion, quick fixes",
     [](CommandLine& line, const char*, const std::string&) {
         line.lsp = true;
         return std::string();
     }},
    {"list-scenes", '\0', OptionValue::none, nullptr,
     "list your own and the bundled scenes, which SCRIPT can\n"
     "name without a path (smokedots galaxy), and exit",
     [](CommandLine& line, const char*, const std::string&) {
         // Naming a script as well is an error, reported after parsing.
         line.listScenes = true;
         return std::string();
     }},
    {"help", 'h', OptionValue::none, nullptr, "show the full help and exit",
     [](CommandLine& line, const char*, const std::string&) {
         // Reading goes on after this, so a bad option further along still sets the line's error.
         line.showHelp = true;
         return std::string();
     }},
    {"version", 'V', OptionValue::none, nullptr, "show the version and exit",
     [](CommandLine& line, const char*, const std::string&) {
         line.showVersion = true;
         return std::string();
     }},
};

}  // namespace

// Serves both --window-id and XSCREENSAVER_WINDOW. text must not be null; id is written only on
// success. "0x1e00002" and "31457282" give the same window.
bool parseWindowId(const char* text, unsigned long& id) {
    std::string_view digits = text;
    unsigned base = 10;
    // More than two characters are asked for, so a bare "0x" stays decimal and fails at its 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    // Only an empty text is caught by the first test, as a "0x" prefix is removed only when
    // something follows it.
    if (digits.empty() || digits.size() > 64) return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * base + digit;
        // Tested after every digit, so value has at most 32 bits before the next step and 36 after
        // it, which 64 bits hold without wrapping.
        if (value > 0xFFFFFFFFu) return false;  // X ids have 32 bits (29 in use)
    }
    // 0 is no window: takeScreensaverWindow takes a foreignWindow of 0 to mean that none was
    // given.
    if (value == 0) return false;
    // Nothing is lost where unsigned long has only 32 bits, given the limit above.
    id = static_cast<unsigned long>(value);
    return true;
}

// The span looks at the static array itself, so it stays valid for the whole run and callers may
// keep pointers to its rows.
std::span<const OptionRow> optionTable() {
    return kOptions;
}
