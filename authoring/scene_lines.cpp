/*
 * Groups the flat list of reading events into script lines and answers questions about the bytes
 * and fields of a line. Events are not copied: the lines hold pointers into the caller's vector,
 * which must outlive them and must not grow while they are in use. The text and field functions
 * work from the bytes that an event carries. dotOnScreen stands apart from these and sends one
 * picture dot through the projection in the motion code.
 */
#include "authoring/scene_lines.h"

#include <cstdio>

#include "motion/motion.h"

std::vector<ObservedLine> groupByLine(const std::vector<ScriptEvent>& events) {
    std::vector<ObservedLine> lines;
    for (const ScriptEvent& event : events) {
        // Either kind opens a new line, and later events belong to it until the next one opens.
        // Events that come before the first line have no owner and are dropped.
        if (event.kind == ScriptEventKind::commandLine ||
            event.kind == ScriptEventKind::pictureRow) {
            lines.push_back(ObservedLine{&event, {}});
        } else if (!lines.empty()) {
            lines.back().events.push_back(&event);
        }
    }
    return lines;
}

std::string lineText(const ScriptEvent& read) {
    int length = read.length;
    // The line feed is removed only when present, as a script's last line may end without one. The
    // length test keeps an empty line from reading index -1.
    if (length > 0 && read.bytes[static_cast<std::size_t>(length - 1)] == '\n') --length;
    return std::string(read.bytes.data(), static_cast<std::size_t>(length));
}

std::string escapedBytes(const ScriptEvent& read, int column, int width) {
    std::string text;
    for (int i = column; i < column + width && i < kLineBufferSize; ++i) {
        const auto c = static_cast<unsigned char>(read.bytes[static_cast<std::size_t>(i)]);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\0') {
            // Written as C writes it; before a digit in full, so that it reads the same.
            const char next = i + 1 < column + width && i + 1 < kLineBufferSize
                                  ? read.bytes[static_cast<std::size_t>(i + 1)]
                                  : '\0';
            // C reads up to three octal digits after a backslash: a zero byte before '7' written
            // as "\07" would be the single byte 7, while "\0007" stays two characters.
            text += next >= '0' && next <= '7' ? "\\000" : "\\0";
        } else if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c >= ' ' && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        }
    }
    return text;
}

bool fieldIsDigits(const ScriptEvent& read, int column, int width) {
    for (int i = column; i < column + width; ++i) {
        // A field that runs past the buffer counts as not numeric, rather than being judged by the
        // part that fits.
        if (i >= kLineBufferSize) return false;
        const char c = read.bytes[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string fieldMeaning(const ScriptEvent& read, int fieldIndex) {
    const char c0 = read.bytes[0];
    const char c1 = read.bytes[1];
    const auto axis = [c1](const char* roll, const char* yaw, const char* pitch) {
        // Every second letter other than r and y gives the pitch wording, so the line must already
        // be known as a command.
        return std::string(c1 == 'r' ? roll : c1 == 'y' ? yaw : pitch);
    };
    switch (c0) {
        case 'i':
            return axis("roll increment", "yaw increment", "pitch increment");
        case 's':
            return axis("start roll", "start yaw", "start pitch");
        case 'h':
            return c1 == 'x' ? "screen offset X" : "screen offset Y";
        case 'w':
            return fieldIndex == 0 ? "wind X" : "wind Y";
        case 'o':
            if (c1 == 's') return "object count";
            return fieldIndex == 0 ? "object number" : "duration";
        case 't':
            return read.bytes[2] == 'x' ? "X skew" : "Y skew";
        case 'z':
            return "morph periods";
        case 'p': {
            static const char* const names[] = {
                "first entry",        "last entry",        "red at the first",  "red at the last",
                "green at the first", "green at the last", "blue at the first", "blue at the last"};
            return fieldIndex >= 0 && fieldIndex < 8 ? names[fieldIndex] : "field";
        }
        default:
            return "field";
    }
}

std::vector<const ScriptEvent*> eventsOf(const ObservedLine& line, ScriptEventKind kind) {
    std::vector<const ScriptEvent*> found;
    for (const ScriptEvent* event : line.events) {
        if (event->kind == kind) found.push_back(event);
    }
    return found;
}

ScreenSpot dotOnScreen(const SceneSettings& settings, int row, int column) {
    SceneSettings turned = settings;
    ShowState state;
    const Wobble wobble = frameWobble(turned);
    // Picture cells are 10 units apart around row 12, column 12, which maps to (0, 0); row 0,
    // column 0 maps to (-120, 120).
    const ProjectedPoint projected =
        projectPoint(turned, state, static_cast<std::int16_t>(10 * row - 120),
                     static_cast<std::int16_t>(120 - 10 * column), 0);
    PointList list;
    toScreen(projected, turned, wobble, list);
    // The position is taken from entry 0 even for a dropped dot; only the count tells whether it
    // was kept.
    return ScreenSpot{list.screenX[0], list.screenY[0], list.count == 1};
}
