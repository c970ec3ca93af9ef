// The shapes of script lines, as an author means them: what looks like a command or a
// comment, what is nearly a command, and a line rewritten with its numbers in full. These
// guess at intentions for the messages; what the show read comes from its own events.
#include "authoring/scene_line_shapes.h"

#include <algorithm>
#include <cctype>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

// A line written the way a command is: its letters, then a number where it belongs.
bool looksLikeCommand(const std::string& text) {
    const auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto numberAt = [&](std::size_t i) { return isDigit(at(i)) || at(i) == '-'; };
    const char c0 = at(0);
    const char c1 = at(1);
    switch (c0) {
        case 'i':
        case 's':
            return (c1 == 'r' || c1 == 'y' || c1 == 'p') && isBlank(at(2)) && numberAt(3);
        case 'h':
            return (c1 == 'x' || c1 == 'y') && isBlank(at(2)) && numberAt(3);
        case 'o':
            return (c1 == 's' || c1 == 'l' || c1 == 'd') && isBlank(at(2)) && isDigit(at(3));
        case 'w':
        case 'z':
        case 'm':
            return isBlank(c1) && numberAt(2);
        case 't':
            return c1 == 's' && (at(2) == 'x' || at(2) == 'y') && isBlank(at(3)) && numberAt(4);
        case 'p':
            return isDigit(c1) || c1 == '-';
        default:
            return false;
    }
}

// A comment: a line starting with '#', ';' or "//", or a line of words.
bool looksLikeComment(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    if (text[first] == '#' || text[first] == ';' || text.compare(first, 2, "//") == 0) {
        return true;
    }
    // Two words of three letters or more (ASCII letters, whatever the locale).
    int words = 0;
    int run = 0;
    for (const char c : text) {
        if (isLower(c) || (c >= 'A' && c <= 'Z')) {
            if (++run == 3 && ++words == 2) return true;
        } else {
            run = 0;
        }
    }
    return false;
}

// A line that is nearly a command: what the author most likely meant and why the show
// does not take it; empty when it does not look like one.
std::string nearCommand(const std::string& text) {
    if (text.empty()) return {};
    const std::size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && first > 0 && looksLikeCommand(text.substr(first))) {
        return "leading blanks: a command starts in column 1, so this line is ignored as a "
               "comment";
    }
    if (std::isupper(static_cast<unsigned char>(text[0]))) {
        std::string lower = text;
        for (std::size_t i = 0; i < lower.size() && !isBlank(lower[i]); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
        }
        if (looksLikeCommand(lower)) {
            return "commands are lower case: this line is ignored as a comment; did you mean '" +
                   lower + "'?";
        }
        return {};
    }
    const auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    // Shaped like a command: a short word of letters, then a blank, a digit or the end.
    const auto shaped = [&](std::size_t letters) {
        for (std::size_t i = 0; i < letters; ++i) {
            if (!isLower(at(i))) return false;
        }
        const char next = at(letters);
        return next == '\0' || isBlank(next) || isDigit(next);
    };
    switch (text[0]) {
        case 'i':
        case 's':
            if (shaped(2)) {
                return formatText("'%c%c' is not a command (%cr, %cy or %cp): this line is ignored",
                                  text[0], text[1], text[0], text[0], text[0]);
            }
            break;
        case 'o':
            if (shaped(2)) {
                return formatText("'o%c' is not a command (os, ol or od): this line is ignored",
                                  text[1]);
            }
            break;
        case 't':
            if (shaped(3) || shaped(2)) {
                return "not a command (tsx or tsy): this line is ignored";
            }
            break;
        case 'm':
            if (shaped(1) || (isBlank(at(1)) && at(2) != '1' && at(2) != '2')) {
                return "an m line needs 1 (DOT) or 2 (POLYGONS) in column 3: this line is "
                       "ignored";
            }
            break;
        default:
            break;
    }
    return {};
}

// The line rewritten with every numeric field in full, from the numbers as the author
// typed them; empty when the typed numbers do not fit the fields.
std::string suggestedLine(const ScriptEvent& read, const std::vector<const ScriptEvent*>& fields,
                          bool angle) {
    const std::string text = lineText(read);
    std::size_t word = 0;
    while (word < text.size() && isLower(text[word])) ++word;
    if (word == 0 || fields.empty()) return {};
    std::vector<std::string> tokens;
    std::size_t i = word;
    std::size_t restStart = text.size();
    while (i < text.size()) {
        while (i < text.size() && (isBlank(text[i]) || text[i] == '\0')) ++i;
        if (i >= text.size()) break;
        if (tokens.size() == fields.size()) {
            restStart = i;
            break;
        }
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]) && text[end] != '\0') ++end;
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    if (tokens.size() != fields.size()) return {};
    std::string line = text.substr(0, std::min<std::size_t>(word, fields[0]->column));
    if (static_cast<int>(line.size()) > fields[0]->column) return {};
    for (std::size_t f = 0; f < fields.size(); ++f) {
        std::string token = tokens[f];
        const int width = fields[f]->width;
        long number = 0;
        const bool negative = !token.empty() && token[0] == '-';
        if (negative) token.erase(0, 1);
        if (token.empty() || token.size() > 5) return {};
        for (char c : token) {
            if (!isDigit(c)) return {};
            number = number * 10 + (c - '0');
        }
        // A backward turn is the same angle counted forward: 256 units make a turn.
        if (negative) {
            if (!angle || number > 255) return {};
            number = (256 - number % 256) % 256;
        }
        std::string digits = std::to_string(number);
        if (static_cast<int>(digits.size()) > width) return {};
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
        if (static_cast<int>(line.size()) > fields[f]->column) return {};
        line.append(static_cast<std::size_t>(fields[f]->column) - line.size(), ' ');
        line += digits;
    }
    if (restStart < text.size()) line += " " + text.substr(restStart);
    return line;
}
