// JSON text for the module's exports, which answer the page in JSON.
#pragma once

#include <cstdio>
#include <string>

// Appends text as a JSON string: quotes, backslashes and control bytes escaped; other
// bytes pass as they are (the page decodes the whole as UTF-8, replacing what is not).
inline void appendJsonString(std::string& json, const std::string& text) {
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    json += '"';
}
