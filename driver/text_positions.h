// Positions in an editor's text as a language client counts them: a 0-based line and a
// character counted in UTF-16 code units (the protocol's default) or in UTF-8 bytes, and
// the edits a client sends by range.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class PositionEncoding { utf16, utf8 };

// Where each line of a text begins.
struct LineIndex {
    std::vector<std::size_t> starts;
};
LineIndex indexLines(std::string_view text);
// A line's text without its line ending ("\n" or "\r\n"); empty past the last line.
std::string_view lineAt(std::string_view text, const LineIndex& index, int line);

// The byte offset in the text of a position; a character past the line's end is its end,
// a line past the last is the text's end.
std::size_t byteOffsetOf(std::string_view text, const LineIndex& index, int line, int character,
                         PositionEncoding encoding);
// The character of a byte offset in a line's text (past its end, one a byte).
int characterOf(std::string_view line, std::size_t byteOffset, PositionEncoding encoding);

// Replaces the range from (startLine, startCharacter) to (endLine, endCharacter) with
// newText; a range whose end stands before its start is taken as empty at its start.
void applyRangeEdit(std::string& text, int startLine, int startCharacter, int endLine,
                    int endCharacter, const std::string& newText, PositionEncoding encoding);
