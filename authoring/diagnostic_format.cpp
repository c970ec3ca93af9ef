/*
 * Turns one SceneDiagnostic into text for people or into JSON for tools. The display path builds a
 * location line first, then, for a diagnostic at a line, the script line, a caret line and the
 * fix-it. Script text and messages are escaped before they are printed, and the caret is measured
 * on the escaped text, so the two must go through the same function. The JSON path does not use
 * that display form: it takes the raw strings and does its own escaping. The colour switch is the
 * one piece of shared state; it affects only the full display form and has to be set before
 * formatting.
 */
#include "authoring/diagnostic_format.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

namespace {

// Shared by the whole process without a lock. Only formatDiagnostic reads it; diagnosticHeadline
// passes false, so its one-line reports stay plain whatever is set here.
bool colourOn = false;

// GCC's colours: bold location, bold magenta warning, bold red error, green fix-it.
constexpr const char* kBold = "\x1b[01m\x1b[K";
constexpr const char* kWarningColour = "\x1b[01;35m\x1b[K";
constexpr const char* kErrorColour = "\x1b[01;31m\x1b[K";
constexpr const char* kFixitColour = "\x1b[32m\x1b[K";
constexpr const char* kReset = "\x1b[m\x1b[K";

// The reset follows the text directly, so a colour never runs into the next piece. With on false
// the text comes back unchanged, without any escape bytes.
std::string painted(const std::string& text, const char* colour, bool on) {
    return on ? colour + text + kReset : text;
}

bool isError(const SceneDiagnostic& diagnostic) {
    return diagnostic.severity == DiagnosticSeverity::error;
}

// A null path is shown as the word "script"; a given path is escaped so that odd bytes in a file
// name cannot upset the terminal line.
std::string shownPath(const char* path) {
    return path == nullptr ? std::string("script") : platformEscapedPath(path);
}

// Display columns of shown text: one a character (UTF-8 continuation bytes add none).
std::size_t displayWidth(const std::string& text) {
    std::size_t width = 0;
    for (const char c : text) {
        // Bytes 0x80..0xbf continue a character already counted: the two bytes c3 a9 make one
        // column.
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++width;
    }
    return width;
}

// Spaces as wide as shown text, keeping its tabs so that a caret lines up in any editor.
std::string blanksUnder(const std::string& shown) {
    // Expects text that has already been through shownSourceLine. A control byte shown as an
    // escape of several characters then gets as many blanks, and the caret still stands under the
    // right place.
    std::string blanks;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        if (shown[i] == '\t') {
            blanks += '\t';
        } else if ((byte & 0xc0) != 0x80) {
            blanks += ' ';
        }
    }
    return blanks;
}

// programName: an error of no line is located at the program ("smokedots: error: ...").
std::string headline(const char* path, const SceneDiagnostic& diagnostic, bool colour,
                     bool programName = true) {
    const bool error = isError(diagnostic);
    std::string location;
    // Line numbers start at 1, so 0 or less means the diagnostic belongs to no single line.
    if (diagnostic.line > 0) {
        location = shownPath(path) + ":" + std::to_string(diagnostic.line) + ":" +
                   std::to_string(diagnostic.column) + ":";
    } else {
        location = error ? std::string("smokedots:") : shownPath(path) + ":";
    }
    const char* severityColour = error ? kErrorColour : kWarningColour;
    // For callers that print the program's name themselves: the location is left out so that the
    // name does not appear twice. This form returns before the [-W...] suffix is added.
    if (!programName && diagnostic.line <= 0 && error) {
        return painted("error:", severityColour, colour) + " " +
               shownSourceLine(diagnostic.message);
    }
    std::string text = painted(location, kBold, colour) + " " +
                       painted(error ? "error:" : "warning:", severityColour, colour) + " " +
                       shownSourceLine(diagnostic.message);
    // Diagnostics without a name, such as the error for a stopped show, end after the message.
    if (!diagnostic.name.empty()) {
        text += " [" + painted("-W" + diagnostic.name, severityColour, colour) + "]";
    }
    return text;
}

}  // namespace

void setDiagnosticColour(bool colour) {
    colourOn = colour;
}

std::string shownSourceLine(const std::string& line) {
    // Tabs and backslashes stay as written; every other piece is shown as paths are.
    std::string shown;
    std::string piece;
    // Escapes the piece gathered so far and starts a new one. Cutting at tabs and backslashes
    // cannot split a UTF-8 character, because both are ASCII bytes.
    const auto flush = [&] {
        shown += platformEscapedPath(piece.c_str());
        piece.clear();
    };
    for (const char c : line) {
        if (c == '\t' || c == '\\') {
            flush();
            shown += c;
        } else {
            // The piece is handed on as a C string, so a zero byte left in it would cut off
            // everything after it.
            piece += c == '\0' ? ' ' : c;
        }
    }
    flush();
    return shown;
}

std::string diagnosticHeadline(const char* path, const SceneDiagnostic& diagnostic) {
    return headline(path, diagnostic, false, false);
}

std::string formatDiagnostic(const char* path, const SceneDiagnostic& diagnostic) {
    const bool colour = colourOn;
    std::string text = headline(path, diagnostic, colour) + "\n";
    if (diagnostic.line <= 0) return text;

    const std::string& line = diagnostic.sourceLine;
    // Columns count bytes from 1, so column 5 has 4 bytes before it. The max keeps a column of 0
    // from turning into a huge unsigned number.
    const auto prefixBytes = static_cast<std::size_t>(std::max(diagnostic.column - 1, 0));
    // Escaped before it is measured, as an escape is wider than the byte it stands for.
    const std::string before = shownSourceLine(line.substr(0, std::min(prefixBytes, line.size())));
    std::string lead = blanksUnder(before);
    // A column past the end of the line: one blank a missing character.
    if (prefixBytes > line.size()) lead.append(prefixBytes - line.size(), ' ');
    // The tilde runs under the rest of the range, as wide as its characters are shown.
    std::size_t width = 1;
    // endColumn is inclusive: columns 5 to 7 are 3 bytes and give "^~~". An end at or before the
    // column leaves the width at 1, a caret alone.
    if (diagnostic.endColumn > diagnostic.column) {
        const auto rangeBytes =
            static_cast<std::size_t>(diagnostic.endColumn - diagnostic.column + 1);
        // The part of the range that the line really has. With a line of 10 bytes and columns 9 to
        // 13, 5 bytes are asked for and 2 exist; the other 3 count one column each.
        const std::size_t inLine =
            prefixBytes < line.size() ? std::min(rangeBytes, line.size() - prefixBytes) : 0;
        width =
            displayWidth(shownSourceLine(line.substr(std::min(prefixBytes, line.size()), inLine))) +
            (rangeBytes - inLine);
    }
    // The caret itself takes the first column. The test for 0 keeps the unsigned subtraction from
    // wrapping.
    const std::size_t tildes = width > 0 ? width - 1 : 0;
    const char* severityColour = isError(diagnostic) ? kErrorColour : kWarningColour;
    text += shownSourceLine(line) + "\n";
    text += lead + painted("^" + std::string(tildes, '~'), severityColour, colour) + "\n";
    if (!diagnostic.fixit.empty()) {
        text += painted(shownSourceLine(diagnostic.fixit), kFixitColour, colour) + "\n";
    }
    return text;
}

std::string diagnosticSummary(std::int64_t warnings, std::int64_t errors) {
    if (warnings == 0 && errors == 0) return {};
    char text[96];
    // Two 64-bit numbers of at most 20 characters each plus the words stay well below the 96
    // bytes.
    std::snprintf(text, sizeof text, "%lld warning%s, %lld error%s",
                  static_cast<long long>(warnings), warnings == 1 ? "" : "s",
                  static_cast<long long>(errors), errors == 1 ? "" : "s");
    return text;
}

std::string jsonString(const std::string& text) {
    std::string json = "\"";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // The header has no increment: each branch moves i by as many bytes as it consumed.
    for (std::size_t i = 0; i < size;) {
        const unsigned char byte = bytes[i];
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += static_cast<char>(byte);
            ++i;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
            ++i;
        } else if (byte < 0x80) {
            json += static_cast<char>(byte);
            ++i;
        } else {
            // A well-formed UTF-8 sequence passes; anything else is one U+FFFD a byte.
            std::size_t length = byte >= 0xc2 && byte <= 0xdf   ? 2
                                 : byte >= 0xe0 && byte <= 0xef ? 3
                                 : byte >= 0xf0 && byte <= 0xf4 ? 4
                                                                : 0;
            // The length test comes first, so the loop below never looks past the end of a string
            // cut off inside a character.
            bool wellFormed = length != 0 && i + length <= size;
            for (std::size_t k = 1; wellFormed && k < length; ++k) {
                wellFormed = (bytes[i + k] & 0xc0) == 0x80;
            }
            // After e0 a second byte below a0 would be an overlong form, and after ed one from a0
            // up would be a surrogate; neither is valid UTF-8.
            if (wellFormed && length == 3) {
                wellFormed = !(byte == 0xe0 && bytes[i + 1] < 0xa0) &&
                             !(byte == 0xed && bytes[i + 1] >= 0xa0);
            }
            // Likewise f0 with a second byte below 90 is overlong, and f4 with one from 90 up lies
            // beyond U+10FFFF.
            if (wellFormed && length == 4) {
                wellFormed = !(byte == 0xf0 && bytes[i + 1] < 0x90) &&
                             !(byte == 0xf4 && bytes[i + 1] >= 0x90);
            }
            if (wellFormed) {
                json.append(text, i, length);
                i += length;
            } else {
                // Only one byte is skipped, so reading picks up again at the next good character:
                // e2 82 41 gives two replacement characters and then "A".
                json += "\\ufffd";
                ++i;
            }
        }
    }
    return json + "\"";
}

std::string jsonDiagnostic(const char* path, const SceneDiagnostic& diagnostic) {
    const bool atLine = diagnostic.line > 0;
    // Never less than the column, so a tool always gets a valid range; without a line both columns
    // are 0.
    const int endColumn = !atLine ? 0 : std::max(diagnostic.endColumn, diagnostic.column);
    // An empty name or fix-it is written as null, not as an empty string. The file name and
    // message go in unescaped by the display rules, since jsonString makes them valid JSON.
    return "{\"file\":" + jsonString(path == nullptr ? "script" : path) +
           ",\"line\":" + std::to_string(diagnostic.line) +
           ",\"column\":" + std::to_string(atLine ? diagnostic.column : 0) +
           ",\"end_column\":" + std::to_string(endColumn) +
           ",\"severity\":" + (isError(diagnostic) ? "\"error\"" : "\"warning\"") + ",\"name\":" +
           (diagnostic.name.empty() ? std::string("null") : jsonString(diagnostic.name)) +
           ",\"message\":" + jsonString(diagnostic.message) + ",\"fixit\":" +
           (diagnostic.fixit.empty() ? std::string("null") : jsonString(diagnostic.fixit)) + "}";
}
