// The language server's protocol layer: messages cut out of the bytes as they arrive, and
// positions counted as clients count them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/message_framing.h"
#include "driver/text_positions.h"

namespace {

// Uses the server's own writer, so the cases below also check that what it writes can be read back
// by nextMessage.
std::string framed(const std::string& body) {
    return framedMessage(body);
}

// One run of the reader: the chunks are appended one at a time, and results lists in order what
// nextMessage gave for them.
struct FrameCase {
    const char* name;
    std::vector<std::string> chunks;   // as they arrive
    std::vector<std::string> results;  // a message's body, or "!bad", "!large"
};

TEST(MessageFraming, MessagesCutOutOfTheBytesAsTheyArrive) {
    const std::string one = framed("{\"a\":1}");
    // In the "too large" case the announced 67108865 is one byte over 64 MiB. The x and y runs are
    // sized so that the body ends exactly there: 3 + 1048576 + (67108864 - 1048576 - 2) =
    // 67108865. The good message that follows in the same chunk must still be found, and the large
    // one reported just once.
    const FrameCase cases[] = {
        {"one message", {one}, {"{\"a\":1}"}},
        {"two in one chunk", {one + framed("[]")}, {"{\"a\":1}", "[]"}},
        {"split in the header and the body",
         {one.substr(0, 9), one.substr(9, 15), one.substr(24)},
         {"{\"a\":1}"}},
        {"other headers, any case",
         {"content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[]"},
         {"[]"}},
        {"no Content-Length, then a good message",
         {"Content-Type: x\r\n\r\n" + one},
         {"!bad", "{\"a\":1}"}},
        {"a length that is not a number",
         {"Content-Length: 1x\r\n\r\n" + one},
         {"!bad", "{\"a\":1}"}},
        {"too large: its body is thrown away as it comes",
         {"Content-Length: 67108865\r\n\r\nabc", std::string(1 << 20, 'x'),
          std::string((64 << 20) - (1 << 20) - 2, 'y') + one},
         {"!large", "{\"a\":1}"}},
        {"an empty body", {framed("")}, {""}},
    };
    for (const FrameCase& c : cases) {
        MessageReader reader;
        std::vector<std::string> results;
        for (const std::string& chunk : c.chunks) {
            reader.pending += chunk;
            // One chunk may complete several messages, so the reader is asked again until it needs
            // more bytes; a single call would leave the second message of "two in one chunk"
            // waiting.
            for (;;) {
                std::string body;
                std::string problem;
                const FrameResult result = nextMessage(reader, body, problem);
                if (result == FrameResult::needMore) break;
                results.push_back(result == FrameResult::message     ? body
                                  : result == FrameResult::badHeader ? "!bad"
                                                                     : "!large");
            }
        }
        EXPECT_EQ(results, c.results) << c.name;
        // Every byte has to be used up, those of refused headers and bodies included.
        EXPECT_TRUE(reader.pending.empty()) << c.name;
    }
}

TEST(MessageFraming, AHeaderThatNeverEndsIsThrownAway) {
    MessageReader reader;
    // 10,000 bytes without the blank line that ends a header: the reader must give up and drop
    // them, or pending would grow for as long as such bytes came.
    reader.pending = std::string(10000, 'h');
    std::string body, problem;
    EXPECT_EQ(nextMessage(reader, body, problem), FrameResult::badHeader);
    EXPECT_TRUE(reader.pending.empty());
}

// Line and character count from 0, with the character in units of the encoding; offset is the
// expected byte position in the whole text.
struct PositionCase {
    const char* name;
    std::string text;
    int line;
    int character;
    PositionEncoding encoding;
    std::size_t offset;
};

TEST(TextPositions, CharactersInUtf16AndUtf8) {
    // The literal is split because a hex escape takes as many hex digits as follow: "\x80b" would
    // be read as one escape. The b stands at byte 5 (1 + 4) and at UTF-16 character 3 (1 + 2).
    const std::string emoji =
        "a\xf0\x9f\x98\x80"
        "b\n";  // U+1F600 is two UTF-16 units
    const PositionCase cases[] = {
        {"ASCII", "ir 002\n", 0, 3, PositionEncoding::utf16, 3},
        {"after a two-byte character", "\xc3\xa9x\n", 0, 1, PositionEncoding::utf16, 2},
        {"the same in UTF-8", "\xc3\xa9x\n", 0, 2, PositionEncoding::utf8, 2},
        {"after a surrogate pair", emoji, 0, 3, PositionEncoding::utf16, 5},
        {"inside a surrogate pair: past it", emoji, 0, 2, PositionEncoding::utf16, 5},
        {"past the line's end: its end", "ab\ncd\n", 0, 9, PositionEncoding::utf16, 2},
        {"a CRLF line ends before its return", "ab\r\ncd\n", 0, 9, PositionEncoding::utf16, 2},
        {"a line past the last: the text's end", "ab\n", 5, 0, PositionEncoding::utf16, 3},
        {"the second line", "ab\ncd\n", 1, 1, PositionEncoding::utf8, 4},
    };
    for (const PositionCase& c : cases) {
        const LineIndex index = indexLines(c.text);
        EXPECT_EQ(byteOffsetOf(c.text, index, c.line, c.character, c.encoding), c.offset) << c.name;
    }
    // The way back from a byte offset to a character, for the b after the surrogate pair.
    EXPECT_EQ(characterOf(emoji, 5, PositionEncoding::utf16), 3);
    EXPECT_EQ(characterOf("ab", 5, PositionEncoding::utf16), 5) << "past the end, a byte each";
}

TEST(TextPositions, RangeEditsAcrossLines) {
    std::string text = "ir 2\niy 2\nip 2\n";
    // The range runs from the 2 of the first line to the 2 of the second, so the line feed and "iy
    // " are removed and put back by the new text. Each later edit counts its positions in the text
    // that the previous one left.
    applyRangeEdit(text, 0, 3, 1, 3, "002\niy ", PositionEncoding::utf16);
    EXPECT_EQ(text, "ir 002\niy 2\nip 2\n");
    // Start and end are equal, so nothing is removed and the new line goes in before "ip 2".
    applyRangeEdit(text, 2, 0, 2, 0, "z 08\n", PositionEncoding::utf16);
    EXPECT_EQ(text, "ir 002\niy 2\nz 08\nip 2\n");
    // The end is taken as the start: the "!" goes in at character 4 and nothing is deleted.
    applyRangeEdit(text, 1, 4, 1, 2, "!", PositionEncoding::utf16);  // an end before its start
    EXPECT_EQ(text, "ir 002\niy 2!\nz 08\nip 2\n");
}

}  // namespace
