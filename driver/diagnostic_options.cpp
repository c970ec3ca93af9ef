/*
 * Turns the text values of three command-line options into fields of CommandLine, and later
 * answers from one of them whether diagnostics get colour. Each parser changes the line only once
 * its whole value is accepted, so a refused value leaves earlier settings as they were. The colour
 * choice is stored unresolved; diagnosticsInColour settles it when called.
 */
#include "driver/diagnostic_options.h"

#include <algorithm>

#include "authoring/scene_check.h"
#include "driver/scene_names.h"

bool parseNoWarn(std::string_view value, const std::string&, CommandLine& line,
                 std::string& error) {
    const std::vector<std::string>& known = warningNames();
    std::vector<std::string> names;
    bool all = false;  // "all" anywhere in the list silences every warning
    std::size_t start = 0;
    // The test is <= so that an empty last piece is looked up too: for "x," (size 2) start reaches
    // 2, the name is empty, and start then becomes 3, which ends the loop.
    while (start <= value.size()) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        std::string name(value.substr(start, comma - start));
        if (name.rfind("-W", 0) == 0) name.erase(0, 2);  // as the diagnostics show it
        if (name == "all") {
            all = true;
        } else if (std::find(known.begin(), known.end(), name) == known.end()) {
            error = "unknown warning name " + platformQuotedPath(name.c_str()) + " in --no-warn";
            // "all" is not among the known names, so it is added here for a misspelling of it to
            // find a match.
            std::vector<std::string> candidates = known;
            candidates.emplace_back("all");
            const std::string meant = closestName(name, candidates);
            if (!meant.empty()) {
                error += "; did you mean " + platformQuotedPath(meant.c_str()) + "?";
                return false;
            }
            error += " (the names: all";
            for (const std::string& each : known) error += ", " + each;
            error += ")";
            return false;
        } else {
            names.push_back(name);
        }
        start = comma + 1;
    }
    // Reached only when every name passed, even those beside "all". "all" replaces the list, while
    // plain names are appended, so repeated options add up.
    if (all) {
        line.silencedWarnings = known;
    } else {
        line.silencedWarnings.insert(line.silencedWarnings.end(), names.begin(), names.end());
    }
    return true;
}

bool parseColour(std::string_view value, const std::string& spelled, CommandLine& line,
                 std::string& error) {
    if (value == "auto") {
        line.colour = CommandLine::Colour::automatic;
    } else if (value == "always") {
        line.colour = CommandLine::Colour::always;
    } else if (value == "never") {
        line.colour = CommandLine::Colour::never;
    } else {
        error = "unknown value in " + platformQuotedPath(spelled.c_str()) +
                " (use auto, always or never)";
        return false;
    }
    return true;
}

bool parseFormat(std::string_view value, const std::string& spelled, CommandLine& line,
                 std::string& error) {
    if (value == "json" || value == "text") {
        line.jsonFormat = value == "json";
        return true;
    }
    error = "unknown value in " + platformQuotedPath(spelled.c_str()) + " (use text or json)";
    return false;
}

bool diagnosticsInColour(const CommandLine& line) {
    switch (line.colour) {
        case CommandLine::Colour::always:
            return true;
        case CommandLine::Colour::never:
            return false;
        // Automatic lands here, leaving the answer to the platform.
        default:
            return platformErrorWantsColour();
    }
}
