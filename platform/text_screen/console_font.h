// The text screen's font: a PSF console font (version 1 or 2, gzip-compressed or not) of
// glyphs at most 8 pixels wide and 16 tall, such as the distribution's Uni2-VGA16, with
// its glyphs put in the order of code page 437 through the font's Unicode table.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kFontMaxWidth = 8;
inline constexpr int kFontMaxHeight = 16;
inline constexpr char kDefaultConsoleFont[] = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";

struct ConsoleFont {
    int width = 0;
    int height = 0;
    // The glyph of each code page 437 character, one byte a row, the leftmost pixel in the
    // top bit; a character the font lacks is blank.
    std::uint8_t glyphs[256][kFontMaxHeight] = {};
};

// The Unicode code point that the code page 437 character stands for (0 stands for
// nothing: a blank).
char32_t codePage437ToUnicode(std::uint8_t character);

// Reads a font held in bytes (already decompressed). False, with error saying why in
// words, when it is not a PSF font, is damaged or has glyphs of another size.
bool parseConsoleFont(const std::string& bytes, ConsoleFont& font, std::string& error);
// Reads and decompresses the file, then parses it as above.
bool loadConsoleFont(const char* path, ConsoleFont& font, std::string& error);
