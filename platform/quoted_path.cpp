// Paths as error lines show them. A path may hold any byte but the zero byte: a line feed
// would split the message, and an escape sequence would reach the terminal and be obeyed.
// Such bytes are written as C-style escapes; well-formed UTF-8 passes unchanged, so a
// name in any language reads as it was typed.
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

// The length of the well-formed UTF-8 character at text (2 to 4 bytes, no overlong form,
// no surrogate, nothing above U+10FFFF, no C1 control), or 0.
std::size_t printableUtf8Length(const unsigned char* text) {
    const unsigned char lead = text[0];
    auto continuation = [](unsigned char byte) { return (byte & 0xc0) == 0x80; };
    if (lead >= 0xc2 && lead <= 0xdf) {
        if (!continuation(text[1])) return 0;
        return lead == 0xc2 && text[1] < 0xa0 ? 0 : 2;  // U+0080..U+009F: C1 controls
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        if (!continuation(text[1]) || !continuation(text[2])) return 0;
        if (lead == 0xe0 && text[1] < 0xa0) return 0;   // overlong
        if (lead == 0xed && text[1] >= 0xa0) return 0;  // surrogates
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        if (!continuation(text[1]) || !continuation(text[2]) || !continuation(text[3])) {
            return 0;
        }
        if (lead == 0xf0 && text[1] < 0x90) return 0;   // overlong
        if (lead == 0xf4 && text[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

void appendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\\':
            out += "\\\\";
            return;
        default: {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
}

}  // namespace

std::string platformEscapedPath(const char* path) {
    std::string out;
    if (path == nullptr) return out;
    const auto* text = reinterpret_cast<const unsigned char*>(path);
    while (*text != 0) {
        const unsigned char byte = *text;
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += static_cast<char>(byte);
            ++text;
            continue;
        }
        if (byte >= 0x80) {
            // A zero byte ends the text, so reading past a cut-off character stops there.
            if (const std::size_t length = printableUtf8Length(text); length != 0) {
                out.append(reinterpret_cast<const char*>(text), length);
                text += length;
                continue;
            }
        }
        appendEscape(out, byte);
        ++text;
    }
    return out;
}

std::string platformQuotedPath(const char* path) {
    return "'" + platformEscapedPath(path) + "'";
}
