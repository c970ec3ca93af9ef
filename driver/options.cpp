// The command line, read with getopt_long as every GNU program reads its own: long
// options with "=VALUE" or the value as the next argument, unambiguous abbreviations,
// combined short options, options anywhere among the arguments, and "--" to end them.
#include "driver/options.h"

#include <getopt.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/option_table.h"
#include "driver/scene_names.h"

namespace {

// getopt_long's code for a long option without a short one: past every character.
constexpr int kLongOnlyCode = 256;

int optionCode(std::size_t row) {
    const OptionRow& option = optionTable()[row];
    return option.shortName != '\0' ? option.shortName : kLongOnlyCode + static_cast<int>(row);
}

// The row that getopt_long's code stands for, or -1.
int rowOfCode(int code) {
    const std::span<const OptionRow> table = optionTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (optionCode(row) == code) return static_cast<int>(row);
    }
    return -1;
}

std::vector<std::string> longNames() {
    std::vector<std::string> names;
    for (const OptionRow& option : optionTable()) names.emplace_back(option.name);
    return names;
}

// "; did you mean '--fps'?" for a name a small edit away from an option's, else "".
std::string optionHint(std::string_view name) {
    const std::string meant = closestName(std::string(name), longNames());
    if (meant.empty()) return {};
    return "; did you mean " + platformQuotedPath(("--" + meant).c_str()) + "?";
}

// The word's name: without its leading "-" or "--" and without "=VALUE".
std::string_view optionName(std::string_view word) {
    word.remove_prefix(word.starts_with("--") ? 2 : 1);
    return word.substr(0, word.find('='));
}

// getopt_long_only is told to say nothing ("opterr = 0", the leading ':') so that every
// message is ours; what it does not tell (an unknown, ambiguous or valueless long option)
// is read off the argument and the table.
std::string longOptionMistake(const char* argument) {
    const std::string_view text = argument;
    const bool singleDash = !text.starts_with("--");
    const std::string_view name = optionName(text);
    std::vector<const OptionRow*> matches;
    for (const OptionRow& option : optionTable()) {
        const std::string_view candidate = option.name;
        if (candidate == name) {
            matches.assign(1, &option);
            break;
        }
        if (candidate.substr(0, name.size()) == name) matches.push_back(&option);
    }
    if (matches.size() > 1) {
        std::string names;
        for (const OptionRow* option : matches) {
            names += std::string(names.empty() ? "" : ", ") + "--" + option->name;
        }
        return "ambiguous option " + platformQuotedPath(argument) + " (" + names + ")";
    }
    if (matches.size() == 1 && text.find('=') != std::string_view::npos) {
        return "option " + platformQuotedPath((std::string("--") + matches[0]->name).c_str()) +
               " doesn't allow an argument";
    }
    const std::string hint = optionHint(name);
    // A single-dash word near no long option is taken for short options, as "-x".
    if (singleDash && hint.empty()) {
        return "unknown option " + platformQuotedPath(std::string(text.substr(0, 2)).c_str());
    }
    return "unknown option " + platformQuotedPath(argument) + hint;
}

// The option as the user typed it, for the message of a missing value.
std::string typedOption(const char* argument, int code) {
    if (std::string_view(argument).substr(0, 2) == "--") return argument;
    if (code >= kLongOnlyCode || std::string_view(argument).size() > 2) return argument;
    return std::string("-") + static_cast<char>(code);
}

// The screensaver convention: hacks take "-root" and "-window-id ID" with one dash.
bool takesSingleDash(std::string_view word) {
    const std::string_view name = optionName(word);
    return name == "root" || name == "window-id";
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
    } else if (line.lsp && (line.scriptPath != nullptr || line.watch || line.checkScript ||
                            line.explainScript || line.pictureObject != 0)) {
        line.error = "--lsp takes its scenes from the editor: no SCRIPT and no other mode";
    } else if (line.jsonFormat && !line.checkScript) {
        line.error = "--format=json goes with --check";
    } else if (line.watch && (line.checkScript || line.explainScript)) {
        line.error = std::string(line.checkScript ? "--check" : "--explain") +
                     " runs no show; it cannot go with --watch";
    } else if (line.listScenes && line.scriptPath != nullptr) {
        line.error =
            "--list-scenes takes no script (" + platformQuotedPath(line.scriptPath) + " was named)";
    } else if (line.watch && line.platform.scriptFromStandardInput) {
        line.error = "--watch follows a script file; standard input ('-') cannot be watched";
    }
}

void readOptions(int argumentCount, char** arguments, CommandLine& line) {
    const std::span<const OptionRow> table = optionTable();
    std::string shortOptions = ":";  // ':' first: a missing value is told apart
    std::vector<option> longOptions;
    for (std::size_t row = 0; row < table.size(); ++row) {
        const OptionRow& entry = table[row];
        const int hasValue = entry.value == OptionValue::required ? required_argument : no_argument;
        longOptions.push_back({entry.name, hasValue, nullptr, optionCode(row)});
        if (entry.shortName != '\0') {
            shortOptions += entry.shortName;
            if (hasValue == required_argument) shortOptions += ':';
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    opterr = 0;
    optind = 0;  // 0, not 1: every C library then starts afresh, also on a second parse
    for (;;) {
        optopt = 0;          // not every C library sets it for an unknown long option
        int longIndex = -1;  // set only when a long option was found
        // _only: "-root" is "--root"; a word of short letters ("-hV") stays short options.
        const int code = getopt_long_only(argumentCount, arguments, shortOptions.c_str(),
                                          longOptions.data(), &longIndex);
        if (code == -1) break;
        if (code == '?') {
            // A long option's mistake leaves optopt 0, or the code of an option given a
            // value it does not take; an unknown short option leaves its own character.
            const bool longMistake = optopt == 0 || rowOfCode(optopt) >= 0;
            line.error = longMistake
                             ? longOptionMistake(arguments[optind - 1])
                             : "unknown option " +
                                   platformQuotedPath(
                                       (std::string("-") + static_cast<char>(optopt)).c_str());
            return;
        }
        // The option's own word: the one before its value when the value came apart.
        const bool valueApart = code != ':' && optarg != nullptr && optarg == arguments[optind - 1];
        const char* word = arguments[optind - (valueApart ? 2 : 1)];
        const int row = rowOfCode(code == ':' ? optopt : code);
        if (row < 0) {
            line.error = "unknown option " + platformQuotedPath(word);
            return;
        }
        const OptionRow& entry = table[static_cast<std::size_t>(row)];
        const bool singleDashLong =
            (longIndex >= 0 || code == ':') && !std::string_view(word).starts_with("--");
        if (singleDashLong && (!takesSingleDash(word) || optionName(word) != entry.name)) {
            line.error =
                "unknown option " +
                platformQuotedPath(
                    std::string(word).substr(0, std::string_view(word).find('=')).c_str()) +
                "; did you mean " + platformQuotedPath((std::string("--") + entry.name).c_str()) +
                "?";
            return;
        }
        if (code == ':') {
            line.error = "option " + platformQuotedPath(typedOption(word, optopt).c_str()) +
                         " needs a value, as in --" + entry.name + "=...";
            return;
        }
        const char* value = optarg != nullptr ? optarg : "";
        // The option and its value as the user typed them, for the messages.
        const std::string spelled = valueApart ? std::string(word) + " " + value : word;
        line.error = entry.take(line, value, spelled);
        if (!line.error.empty()) return;
    }
    // What is left, in order, is the script (getopt_long moved the options before it).
    for (int i = optind; i < argumentCount; ++i) {
        if (line.scriptPath == nullptr) {
            line.scriptPath = arguments[i];
        } else {
            line.error = "more than one script named (" + platformQuotedPath(line.scriptPath) +
                         " and " + platformQuotedPath(arguments[i]) + ")";
            return;
        }
    }
}

}  // namespace

CommandLine parseCommandLine(int argumentCount, char** arguments) {
    CommandLine line;
    readOptions(argumentCount, arguments, line);
    if (line.scriptPath != nullptr) {
        const std::string_view script = line.scriptPath;
        line.platform.scriptFromStandardInput = script == kStandardInputScript;
        const std::size_t slash = script.find_last_of('/');
        line.platform.windowTitle =
            "smokedots - " + (line.platform.scriptFromStandardInput ? std::string("standard input")
                              : slash == std::string_view::npos
                                  ? std::string(script)
                                  : std::string(script.substr(slash + 1)));
    }
    checkCombinations(line);
    return line;
}

bool takeScreensaverWindow(PlatformOptions& options) {
    if (options.display != DisplayKind::window || options.foreignWindow != 0) return true;
    const char* value = std::getenv("XSCREENSAVER_WINDOW");
    if (value == nullptr || value[0] == '\0') return true;
    unsigned long id = 0;
    if (!parseWindowId(value, id)) {
        platformReportError("XSCREENSAVER_WINDOW is not a window id: %s",
                            platformQuotedPath(value).c_str());
        return false;
    }
    // A screensaver daemon names the window for its hack, also for one asked to draw on
    // the root window.
    options.foreignWindow = id;
    options.rootWindow = false;
    return true;
}
