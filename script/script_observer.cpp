/*
 * Turns the reader's reports into events appended to one file-wide observer, each stamped with the
 * current script line number. A line report first hands over the previous line's events and then
 * opens the new batch, so field and setting reports belong after the report of their line.
 */
#include "script/script_observer.h"

#include <cstring>

#include "script/script_lines.h"

namespace {

ScriptObserver* observer = nullptr;

// Uses observer without a null test, so callers check it first. The returned reference holds only
// until the vector grows or is cleared.
ScriptEvent& addEvent(ScriptEventKind kind) {
    ScriptEvent& event = observer->events.emplace_back();
    event.kind = kind;
    event.line = scriptPosition().linesRead;
    return event;
}

}  // namespace

void setScriptObserver(ScriptObserver* newObserver) {
    observer = newObserver;
}

bool scriptObserved() {
    return observer != nullptr;
}

void flushScriptObserver(ScriptObserver& lineObserver) {
    if (lineObserver.lineHandler == nullptr || lineObserver.events.empty()) return;
    lineObserver.lineHandler(lineObserver.context, lineObserver.events);
    lineObserver.events.clear();
}

void noteScriptLine(ScriptEventKind kind, const char (&buffer)[kLineBufferSize], int row) {
    if (observer == nullptr) return;
    flushScriptObserver(*observer);
    // lastLength describes the latest read, so the report must come before another line is read.
    observer->bytesRead += scriptPosition().lastLength;
    // The comparison is strict: with a limit of 100, a total of 100 passes and 101 calls
    // limitReached.
    if (observer->byteLimit > 0 && observer->bytesRead > observer->byteLimit &&
        observer->limitReached != nullptr) {
        observer->limitReached();
    }
    ScriptEvent& event = addEvent(kind);
    std::memcpy(event.bytes.data(), buffer, kLineBufferSize);
    event.length = scriptPosition().lastLength;
    event.value = row;
}

void noteScriptField(int column, int width, std::int32_t value) {
    if (observer == nullptr) return;
    ScriptEvent& event = addEvent(ScriptEventKind::field);
    event.column = column;
    event.width = width;
    event.value = value;
}

void noteScriptSetting(ScriptSetting setting, std::int32_t value, int object) {
    if (observer == nullptr) return;
    ScriptEvent& event = addEvent(ScriptEventKind::setting);
    event.setting = setting;
    event.value = value;
    event.object = object;
}

void noteScriptEvent(ScriptEventKind kind, std::int32_t value, int object, int column) {
    if (observer == nullptr) return;
    ScriptEvent& event = addEvent(kind);
    event.value = value;
    event.object = object;
    event.column = column;
}
