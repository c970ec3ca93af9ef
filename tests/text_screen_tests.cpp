// The text screen of the window: the cells the console writes, the PSF fonts it is drawn
// in, the 720 x 400 picture and its 4:3 scaling.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/native/console_font.h"
#include "platform/native/text_picture.h"
#include "platform/native/text_screen.h"
#include "platform/scaler.h"

namespace {

std::string row(const TextScreen& screen, int index) {
    std::string text;
    for (std::uint8_t cell : screen.cells[index]) text += cell == 0 ? ' ' : static_cast<char>(cell);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void write(TextScreen& screen, const std::string& text) {
    textScreenWrite(screen, text.data(), text.size());
}

TEST(TextScreen, WritesAsTheTeletypeDid) {
    struct Case {
        const char* name;
        std::string text;
        int cursorColumn, cursorRow;  // from 1, before the text; 0: none placed
        std::vector<std::pair<int, std::string>> rows;
        int column, row;  // the cursor afterwards, from 0
    };
    const std::string eighty(80, 'x');
    const std::vector<Case> cases = {
        {"line feed starts the next row", "ab\ncd", 0, 0, {{0, "ab"}, {1, "cd"}}, 2, 1},
        {"carriage return and backspace", "abc\rX\b\bY", 0, 0, {{0, "Ybc"}}, 1, 0},
        {"a bell is not shown", "a\ab", 0, 0, {{0, "ab"}}, 2, 0},
        {"a full row waits for the next character", eighty, 0, 0, {{0, eighty}, {1, ""}}, 80, 0},
        {"the next character goes on in the next row", eighty + "y", 0, 0, {{1, "y"}}, 1, 1},
        {"the report's cursor places",
         "Frames",
         40,
         5,
         {{4, std::string(39, ' ') + "Frames"}},
         45,
         4},
        {"a place off the screen is ignored", "a", 81, 1, {{0, "a"}}, 1, 0},
        {"control bytes are characters", "\x1b[2J", 0, 0, {{0, "\x1b[2J"}}, 4, 0},
    };
    for (const Case& c : cases) {
        TextScreen screen;
        if (c.cursorColumn != 0) textScreenSetCursor(screen, c.cursorColumn, c.cursorRow);
        write(screen, c.text);
        for (const auto& [index, expected] : c.rows)
            EXPECT_EQ(row(screen, index), expected) << c.name;
        EXPECT_EQ(screen.column, c.column) << c.name;
        EXPECT_EQ(screen.row, c.row) << c.name;
    }
}

TEST(TextScreen, ScrollsBelowTheLastRowAndCountsChanges) {
    TextScreen screen;
    for (int line = 0; line < 30; ++line) write(screen, "line " + std::to_string(line) + "\n");
    EXPECT_EQ(row(screen, 0), "line 6");
    EXPECT_EQ(row(screen, 23), "line 29");
    EXPECT_EQ(row(screen, 24), "");
    const std::uint64_t changes = screen.changes;
    textScreenSetCursor(screen, 1, 1);  // moving the cursor shows nothing new
    EXPECT_EQ(screen.changes, changes);
    textScreenClear(screen);
    EXPECT_GT(screen.changes, changes);
    EXPECT_EQ(row(screen, 23), "");
}

// A PSF 1 font of 256 glyphs 16 tall, glyph g filled with the byte g, with a Unicode table
// giving glyph 1 'A', glyph 2 U+2500 and a sequence (after FFFE) that must not count.
std::string psf1Font() {
    std::string bytes = {0x36, 0x04, 0x02, 16};
    for (int glyph = 0; glyph < 256; ++glyph) bytes += std::string(16, static_cast<char>(glyph));
    const auto code = [&](unsigned value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    for (int glyph = 0; glyph < 256; ++glyph) {
        if (glyph == 1) code('A');
        if (glyph == 2) code(0x2500);
        if (glyph == 3) {
            code(0xFFFE);
            code('B');
            code(0x0301);
        }
        code(0xFFFF);
    }
    return bytes;
}

// A PSF 2 font of 4 glyphs, 6 wide and 8 tall, glyph g filled with 0x10 * (g + 1), with a
// UTF-8 table giving glyph 3 'Z' and U+00E9.
std::string psf2Font(int width = 6) {
    std::string bytes = {0x72, static_cast<char>(0xB5), 0x4A, static_cast<char>(0x86)};
    const auto word = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const int rowBytes = (width + 7) / 8;
    word(0);
    word(32);
    word(1);
    word(4);
    word(static_cast<std::uint32_t>(8 * rowBytes));
    word(8);
    word(static_cast<std::uint32_t>(width));
    for (int glyph = 0; glyph < 4; ++glyph) {
        bytes += std::string(static_cast<std::size_t>(8 * rowBytes),
                             static_cast<char>(0x10 * (glyph + 1)));
    }
    bytes +=
        "\xFF\xFF\xFF"
        "Z\xC3\xA9\xFF";
    return bytes;
}

TEST(ConsoleFont, ReadsBothVersionsThroughTheirUnicodeTables) {
    ConsoleFont font;
    std::string error;
    ASSERT_TRUE(parseConsoleFont(psf1Font(), font, error)) << error;
    EXPECT_EQ(font.width, 8);
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(font.glyphs[int{'A'}][15], 1);
    EXPECT_EQ(font.glyphs[0xC4][0], 2);      // code page 437's horizontal line
    EXPECT_EQ(font.glyphs[int{'B'}][0], 0);  // only in a sequence: blank
    EXPECT_EQ(font.glyphs[0][0], 0);         // character 0 is always blank

    ASSERT_TRUE(parseConsoleFont(psf2Font(), font, error)) << error;
    EXPECT_EQ(font.width, 6);
    EXPECT_EQ(font.height, 8);
    EXPECT_EQ(font.glyphs[int{'Z'}][7], 0x40);
    EXPECT_EQ(font.glyphs[0x82][0], 0x40);  // é
    EXPECT_EQ(font.glyphs[int{'Y'}][0], 0);
}

TEST(ConsoleFont, RefusesWhatIsNotAFontOfTheScreensCells) {
    const std::string psf1 = psf1Font();
    std::string tooTall(4 + 256 * 20, '\0');  // glyphs 20 rows tall
    tooTall[0] = 0x36;
    tooTall[1] = 0x04;
    tooTall[3] = 20;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a font", "hello, world, this is text and no font at all"},
        {"cut short", psf1.substr(0, 1000)},
        {"too wide", psf2Font(9)},
        {"too tall", tooTall},
    };
    for (const auto& c : cases) {
        ConsoleFont font;
        std::string error;
        EXPECT_FALSE(parseConsoleFont(c.bytes, font, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(ConsoleFont, LoadsCompressedFilesAndSaysWhyNot) {
    char path[] = "/tmp/smokedots-font-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    gzFile file = gzdopen(descriptor, "wb");
    const std::string bytes = psf1Font();
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
    ConsoleFont font;
    std::string error;
    EXPECT_TRUE(loadConsoleFont(path, font, error)) << error;
    EXPECT_EQ(font.glyphs[int{'A'}][0], 1);
    std::remove(path);
    EXPECT_FALSE(loadConsoleFont(path, font, error));
    EXPECT_EQ(error, "No such file or directory");
}

// What cannot be a font is refused at once, also what would never end or never open (a
// FIFO without a writer, a device), and zlib's reason names no path.
TEST(ConsoleFont, RefusesWhatIsNotAFontFileWithoutWaiting) {
    char folder[] = "/tmp/smokedots-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string damaged = std::string(folder) + "/bad\n\x1b[31m.psf.gz";
    {
        // A gzip header, then a block of the reserved type 3.
        const char bytes[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x07\x00";
        FILE* file = std::fopen(damaged.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes, 1, sizeof bytes - 1, file);
        std::fclose(file);
    }
    const struct {
        std::string path;
        const char* error;
    } cases[] = {
        {folder, "not a regular file"},
        {fifo, "not a regular file"},
        {"/dev/null", "not a regular file"},
        {damaged, "invalid block type"},
    };
    for (const auto& c : cases) {
        ConsoleFont font;
        std::string error;
        EXPECT_FALSE(loadConsoleFont(c.path.c_str(), font, error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    std::remove(damaged.c_str());
    std::remove(fifo.c_str());
    rmdir(folder);
}

TEST(TextPicture, DrawsCellsOfNineByEightAndJoinsLineCharacters) {
    ConsoleFont font;
    font.width = 8;
    font.height = 16;
    for (auto& glyphRow : font.glyphs[int{'A'}]) glyphRow = 0x81;  // first and last column
    for (auto& glyphRow : font.glyphs[0xC4]) glyphRow = 0x81;
    TextScreen screen;
    textScreenSetCursor(screen, 2, 3);
    write(screen, "A\xC4");
    std::vector<std::uint32_t> pixels(kTextPictureWidth * kTextPictureHeight);
    drawTextPicture(screen, &font, pixels.data());
    const auto at = [&](int x, int y) { return pixels[y * kTextPictureWidth + x]; };
    const int top = 2 * kTextCellHeight;
    EXPECT_EQ(at(9, top), kTextForeground);        // A's first column
    EXPECT_EQ(at(16, top + 15), kTextForeground);  // A's eighth column
    EXPECT_EQ(at(17, top), kTextBackground);       // A's ninth column stays blank
    EXPECT_EQ(at(26, top), kTextForeground);       // the line's ninth column repeats its eighth
    EXPECT_EQ(at(9, top - 1), kTextBackground);
    drawTextPicture(screen, nullptr, pixels.data());  // no font: black
    EXPECT_EQ(at(9, top), kTextBackground);
}

// The text screen's scaler is the show's: a picture in colours comes out as the show's
// scaler draws the same picture from palette indices.
TEST(TextPicture, IsScaledAsTheShowIs) {
    std::uint32_t argb[256];
    for (int i = 0; i < 256; ++i) argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
    std::vector<std::uint8_t> video(320 * 200);
    std::vector<std::uint32_t> colours(video.size());
    for (std::size_t i = 0; i < video.size(); ++i) {
        video[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0xFF);
        colours[i] = argb[video[i]];
    }
    for (const auto& [width, height] : {std::pair{960, 720}, {1000, 600}, {333, 250}}) {
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(width) * height);
        std::vector<std::uint32_t> scaled(expected.size());
        scalePictureReference(video.data(), argb, width, height, expected.data(), width);
        scaleArgbPicture(colours.data(), 320, 200, width, height, scaled.data(), width);
        EXPECT_EQ(scaled, expected) << width << " x " << height;
    }
}

}  // namespace
