// An optional record of what the script reader does, line by line: the lines and picture
// rows it reads (with the whole buffer, leftovers included), the fields it reads with
// their values, the settings they go to, the pictures it reads or skips and the dots it
// stores. The show itself never sets an observer, and without one nothing is recorded, so
// the reading is the same either way. A checker sets one, reads a script and then explains
// the events.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

enum class ScriptEventKind : std::uint8_t {
    commandLine,     // a line read into the reader's line buffer
    pictureRow,      // a line read into the picture reader's row buffer (value: row 0..24)
    field,           // a numeric field of the line read last: column, width, value
    setting,         // a setting took value (object: the object number for a duration)
    pictureSkipped,  // an od line while the render mode is not DOT (object: its number)
    pictureStart,    // an od line in DOT mode (object: its number, character value - '0')
    dot,             // a dot stored: row (value) and column (column) of the picture
    pictureEnd,      // the picture's dot count (value), printed for object (object)
    paletteRamp,     // a p line: first entry (column) and last entry (value)
};

enum class ScriptSetting : std::uint8_t {
    none,
    rollIncrement,
    yawIncrement,
    pitchIncrement,
    roll,
    yaw,
    pitch,
    screenOffsetX,
    screenOffsetY,
    screenOffsetsShown,  // an h line that names no axis: the offsets printed unchanged
    windShift,
    renderMode,  // value: the RenderMode as a number
    objectCount,
    objectDuration,
    xSkew,
    ySkew,
    morphPeriods,
};

struct ScriptEvent {
    ScriptEventKind kind = ScriptEventKind::commandLine;
    std::int32_t line = 0;  // the script line (1-based) read last when this happened
    int column = 0;         // 0-based column of a field; a dot's picture column
    int width = 0;          // characters of a field
    std::int32_t value = 0;
    int object = 0;
    ScriptSetting setting = ScriptSetting::none;
    int length = 0;  // of a line read: its characters up to and including the line feed
    std::array<char, kLineBufferSize> bytes{};  // of a line read: the whole buffer after it
};

// Without a line handler every event is kept. With one, the events of each line (its read
// event first) go to the handler when the next line is read, and to a last call of
// flushScriptObserver after the reading, and are dropped: the observer then holds one
// line's events at a time, however long the script. A byte limit counts the characters of
// the lines read; the line that passes it is not kept, and limitReached, which must not
// return (it jumps out of the reading), is called instead.
struct ScriptObserver {
    std::vector<ScriptEvent> events;
    void (*lineHandler)(void* context, const std::vector<ScriptEvent>& lineEvents) = nullptr;
    void* context = nullptr;
    std::int64_t bytesRead = 0;
    std::int64_t byteLimit = 0;  // 0: no limit
    void (*limitReached)() = nullptr;
};

// Sets the observer that the reader reports to (nullptr: none, the default).
void setScriptObserver(ScriptObserver* observer);
bool scriptObserved();
// Hands the events still held to the observer's line handler, if it has one.
void flushScriptObserver(ScriptObserver& observer);

// The reader's reports; each does nothing without an observer.
void noteScriptLine(ScriptEventKind kind, const char (&buffer)[kLineBufferSize], int row = 0);
void noteScriptField(int column, int width, std::int32_t value);
void noteScriptSetting(ScriptSetting setting, std::int32_t value, int object = 0);
void noteScriptEvent(ScriptEventKind kind, std::int32_t value, int object = 0, int column = 0);
