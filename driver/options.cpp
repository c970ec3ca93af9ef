// The command line.
#include "driver/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: smokedots [OPTIONS] SCRIPT\n"
    "\n"
    "Runs the smoke-trail dot show described by the scene script SCRIPT. The script's\n"
    "settings are printed as they are read; a key starts the show and another key ends it,\n"
    "after which the average frame rate and the depth extremes are reported.\n"
    "\n"
    "Options:\n"
    "  --display=window|terminal|none\n"
    "                       where the screen goes (default: window; when no window can be\n"
    "                       opened: the terminal if standard output is one, else none)\n"
    "  --fps=N              frames per second (default 70, the refresh rate of the\n"
    "                       original display mode); 0 runs frames back to back\n"
    "  --frames=N           end the show after N frames, as if a key had been pressed\n"
    "  --screenshot=FILE.png\n"
    "                       when the show ends, write the screen as a 320x200 PNG\n"
    "  --record=FILE.gif    write the show as presented to a looping animated GIF\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Keys: any key starts the show and any key ends it. In the window, Alt+Enter and F11\n"
    "switch fullscreen on and off; closing the window ends the show like a key.\n"
    "When standard input is not a terminal the show starts without waiting for a key.\n"
    "\n"
    "Exit status: 0 when the show ended with a key, 128+N when signal N ended it,\n"
    "2 for a bad command line, 5 when a picture breaks its limits or memory is short,\n"
    "6 when the script cannot be opened.\n";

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

void parseOption(std::string_view argument, CommandLine& line) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? argument.substr(equals + 1) : std::string_view{};
    std::string quoted = "'";
    quoted.append(argument).append("'");
    long long number = 0;

    if (name == "--help" && !hasValue) {
        line.showHelp = true;
    } else if (name == "--version" && !hasValue) {
        line.showVersion = true;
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
    } else if (name == "--display" || name == "--fps" || name == "--frames" ||
               name == "--screenshot" || name == "--record") {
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
            line.error = "more than one script named ('" + std::string(line.scriptPath) +
                         "' and '" + std::string(argument) + "')";
        }
    }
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
