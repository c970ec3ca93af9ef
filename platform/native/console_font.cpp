// PSF console fonts; see console_font.h. A PSF 1 font: the bytes 36 04, a mode byte (bit 0:
// 512 glyphs instead of 256, bits 1 and 2: a Unicode table follows), the glyph height, the
// glyphs (one byte a row), then for each glyph its code points as 16-bit little-endian
// values ending at FFFF (FFFE starts sequences of several code points, which a single
// character never matches). A PSF 2 font: a 32-byte header of little-endian words (magic
// 72 b5 4a 86, version, header size, flags, glyph count, bytes a glyph, height, width),
// the glyphs, and a table of UTF-8 strings, each glyph's ending at FF (FE for sequences).
#include "platform/native/console_font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Code page 437 as the PC's character generator drew it: the control codes as the
// pictures the VGA showed for them, then ASCII, then the upper half.
constexpr char16_t kCodePage437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr std::size_t kPsf1HeaderBytes = 4;
constexpr std::size_t kPsf2HeaderBytes = 32;
constexpr std::uint8_t kPsf1ModeHas512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x06;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::size_t kFontFileLimit = 4 << 20;  // far above any console font

std::uint32_t word32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

struct RawFont {
    std::size_t glyphCount = 0;
    std::size_t glyphBytes = 0;
    std::size_t glyphsAt = 0;
    int width = 0;
    int height = 0;
    // Each glyph's code points (single characters only); empty when the font has no table.
    std::vector<std::vector<char32_t>> codes;
};

// The code points of the UTF-8 strings of one PSF 2 table entry, until FF.
std::size_t readUtf8Entry(const std::string& bytes, std::size_t at, std::vector<char32_t>& codes) {
    bool sequences = false;  // after FE: sequences of several code points, not single ones
    while (at < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        if (lead == 0xFF) return at + 1;
        if (lead == 0xFE) {
            sequences = true;
            ++at;
            continue;
        }
        int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        ++at;
        if (extra < 0) continue;  // a stray continuation byte
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (; extra > 0 && at < bytes.size(); --extra, ++at) {
            code = code << 6 | (static_cast<std::uint8_t>(bytes[at]) & 0x3F);
        }
        if (!sequences) codes.push_back(code);
    }
    return at;
}

bool readHeader(const std::string& bytes, RawFont& raw, std::string& error) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
    if (bytes.size() >= kPsf1HeaderBytes && byte(0) == 0x36 && byte(1) == 0x04) {
        const std::uint8_t mode = byte(2);
        raw.glyphCount = (mode & kPsf1ModeHas512) != 0 ? 512 : 256;
        raw.height = byte(3);
        raw.width = 8;
        raw.glyphBytes = static_cast<std::size_t>(raw.height);
        raw.glyphsAt = kPsf1HeaderBytes;
        std::size_t at = raw.glyphsAt + raw.glyphCount * raw.glyphBytes;
        if (at > bytes.size()) {
            error = "the font file is cut short";
            return false;
        }
        if ((mode & kPsf1ModeHasTable) == 0) return true;
        raw.codes.resize(raw.glyphCount);
        for (std::size_t glyph = 0; glyph < raw.glyphCount && at + 1 < bytes.size(); ++glyph) {
            bool sequences = false;
            for (; at + 1 < bytes.size(); at += 2) {
                const char32_t code = byte(at) | byte(at + 1) << 8;
                if (code == 0xFFFF) break;
                if (code == 0xFFFE) sequences = true;
                if (!sequences) raw.codes[glyph].push_back(code);
            }
            at += 2;
        }
        return true;
    }
    if (bytes.size() >= kPsf2HeaderBytes && byte(0) == 0x72 && byte(1) == 0xB5 && byte(2) == 0x4A &&
        byte(3) == 0x86) {
        const std::uint32_t headerBytes = word32(bytes, 8);
        const std::uint32_t flags = word32(bytes, 12);
        raw.glyphCount = word32(bytes, 16);
        raw.glyphBytes = word32(bytes, 20);
        raw.height = static_cast<int>(word32(bytes, 24) & 0xFFFF);
        raw.width = static_cast<int>(word32(bytes, 28) & 0xFFFF);
        raw.glyphsAt = headerBytes;
        const std::size_t rowBytes = (static_cast<std::size_t>(raw.width) + 7) / 8;
        if (raw.glyphCount > 65536 || raw.glyphBytes < rowBytes * raw.height ||
            raw.glyphBytes > 4096 || headerBytes < kPsf2HeaderBytes ||
            headerBytes + raw.glyphCount * raw.glyphBytes > bytes.size()) {
            error = "the font file is damaged or cut short";
            return false;
        }
        if ((flags & kPsf2HasTable) == 0) return true;
        raw.codes.resize(raw.glyphCount);
        std::size_t at = raw.glyphsAt + raw.glyphCount * raw.glyphBytes;
        for (std::size_t glyph = 0; glyph < raw.glyphCount && at < bytes.size(); ++glyph) {
            at = readUtf8Entry(bytes, at, raw.codes[glyph]);
        }
        return true;
    }
    error = "not a PSF console font";
    return false;
}

// zlib's message without the "<fd:N>: " that it puts before it.
std::string zlibReason(const char* message) {
    const std::string text = message != nullptr ? message : "";
    const std::size_t colon = text.find(": ");
    return text.compare(0, 4, "<fd:") == 0 && colon != std::string::npos ? text.substr(colon + 2)
                                                                         : text;
}

}  // namespace

char32_t codePage437ToUnicode(std::uint8_t character) {
    return kCodePage437[character];
}

bool parseConsoleFont(const std::string& bytes, ConsoleFont& font, std::string& error) {
    RawFont raw;
    if (!readHeader(bytes, raw, error)) return false;
    if (raw.width < 1 || raw.width > kFontMaxWidth || raw.height < 1 ||
        raw.height > kFontMaxHeight) {
        error = "its glyphs are " + std::to_string(raw.width) + " x " + std::to_string(raw.height) +
                " pixels, not at most 8 x 16";
        return false;
    }
    font = ConsoleFont{};
    font.width = raw.width;
    font.height = raw.height;
    for (int character = 0; character < 256; ++character) {
        const char32_t wanted = kCodePage437[character];
        if (wanted == 0) continue;
        std::size_t found = raw.glyphCount;
        if (raw.codes.empty()) {
            found = static_cast<std::size_t>(character);  // no table: in code page order
        } else {
            for (std::size_t glyph = 0; glyph < raw.glyphCount && found == raw.glyphCount;
                 ++glyph) {
                for (char32_t code : raw.codes[glyph]) {
                    if (code == wanted) {
                        found = glyph;
                        break;
                    }
                }
            }
        }
        if (found >= raw.glyphCount) continue;
        const std::size_t rowBytes = (static_cast<std::size_t>(raw.width) + 7) / 8;
        for (int row = 0; row < raw.height; ++row) {
            font.glyphs[character][row] = static_cast<std::uint8_t>(
                bytes[raw.glyphsAt + found * raw.glyphBytes + row * rowBytes]);
        }
    }
    return true;
}

bool loadConsoleFont(const char* path, ConsoleFont& font, std::string& error) {
    // Opened without waiting for a writer (a FIFO would block the start for good), and only
    // a regular file is read: a pipe or a device may never end.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        close(descriptor);
        return false;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // zlib names the file in its messages; given the descriptor it knows no path to repeat.
    gzFile file = gzdopen(descriptor, "rb");  // reads plain files as they are
    if (file == nullptr) {
        close(descriptor);
        error = "cannot be opened";
        return false;
    }
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const int count = gzread(file, chunk, sizeof chunk);
        if (count < 0) {
            int code = 0;
            const char* message = gzerror(file, &code);
            error = code == Z_ERRNO ? std::strerror(errno) : zlibReason(message);
            gzclose(file);
            return false;
        }
        if (count == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(count));
        if (bytes.size() > kFontFileLimit) {
            gzclose(file);
            error = "larger than any console font";
            return false;
        }
    }
    gzclose(file);
    return parseConsoleFont(bytes, font, error);
}
