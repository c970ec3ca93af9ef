#include "driver/text_positions.h"

#include <algorithm>

namespace {

// UTF-16 code units of the character that starts with this byte (0 for a continuation byte).
int unitsOfLeadByte(unsigned char c) {
    if (c >= 0x80 && c < 0xc0) return 0;
    return c >= 0xf0 ? 2 : 1;
}

// The byte offset of a character of the line that begins at begin.
std::size_t offsetInLine(std::string_view text, std::size_t begin, int character,
                         PositionEncoding encoding) {
    if (character <= 0) return begin;
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    const std::string_view lineText = text.substr(begin, end - begin);
    if (encoding == PositionEncoding::utf8) {
        return begin + std::min(lineText.size(), static_cast<std::size_t>(character));
    }
    int units = 0;
    std::size_t at = 0;
    while (at < lineText.size() && units < character) {
        units += unitsOfLeadByte(static_cast<unsigned char>(lineText[at]));
        ++at;
        // The rest of the character: a position inside it moves past it.
        while (at < lineText.size() &&
               unitsOfLeadByte(static_cast<unsigned char>(lineText[at])) == 0) {
            ++at;
        }
    }
    return begin + at;
}

// The byte offset of a position, found by counting line feeds from the start: an edit
// near the top of a large text costs no index of all its lines.
std::size_t offsetOfPosition(std::string_view text, int line, int character,
                             PositionEncoding encoding) {
    if (line < 0) return 0;
    std::size_t begin = 0;
    for (int n = 0; n < line; ++n) {
        const std::size_t feed = text.find('\n', begin);
        if (feed == std::string_view::npos) return text.size();
        begin = feed + 1;
    }
    return offsetInLine(text, begin, character, encoding);
}

}  // namespace

LineIndex indexLines(std::string_view text) {
    LineIndex index;
    index.starts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') index.starts.push_back(i + 1);
    }
    return index;
}

std::string_view lineAt(std::string_view text, const LineIndex& index, int line) {
    if (line < 0 || static_cast<std::size_t>(line) >= index.starts.size()) return {};
    const std::size_t begin = index.starts[static_cast<std::size_t>(line)];
    std::size_t end = static_cast<std::size_t>(line) + 1 < index.starts.size()
                          ? index.starts[static_cast<std::size_t>(line) + 1] - 1
                          : text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    return text.substr(begin, end - begin);
}

std::size_t byteOffsetOf(std::string_view text, const LineIndex& index, int line, int character,
                         PositionEncoding encoding) {
    if (line < 0) return 0;
    if (static_cast<std::size_t>(line) >= index.starts.size()) return text.size();
    return offsetInLine(text, index.starts[static_cast<std::size_t>(line)], character, encoding);
}

int characterOf(std::string_view line, std::size_t byteOffset, PositionEncoding encoding) {
    if (encoding == PositionEncoding::utf8) return static_cast<int>(byteOffset);
    int units = 0;
    for (std::size_t i = 0; i < std::min(byteOffset, line.size()); ++i) {
        units += unitsOfLeadByte(static_cast<unsigned char>(line[i]));
    }
    // Past the line's end a byte counts one, as it would if the line went on in ASCII.
    return units + static_cast<int>(byteOffset - std::min(byteOffset, line.size()));
}

void applyRangeEdit(std::string& text, int startLine, int startCharacter, int endLine,
                    int endCharacter, const std::string& newText, PositionEncoding encoding) {
    const std::size_t start = offsetOfPosition(text, startLine, startCharacter, encoding);
    const std::size_t end =
        std::max(start, offsetOfPosition(text, endLine, endCharacter, encoding));
    text.replace(start, end - start, newText);
}
