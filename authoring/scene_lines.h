// What the checker and the explainer share: the observed reading grouped into lines, each
// with the events that happened while it was the line read last, and the words for fields.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "authoring/scene_reading.h"

// printf into a string, for messages of a few lines at most.
template <typename... Values>
std::string formatText(const char* pattern, Values... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

struct ObservedLine {
    const ScriptEvent* read = nullptr;  // the commandLine or pictureRow event
    std::vector<const ScriptEvent*> events;
};

std::vector<ObservedLine> groupByLine(const std::vector<ScriptEvent>& events);

// The line as written: its characters without the line feed (zero bytes kept).
std::string lineText(const ScriptEvent& read);

// The bytes of a field, as C would write them in a string ("2\n\0").
std::string escapedBytes(const ScriptEvent& read, int column, int width);
// True when every character of the field is a digit 0..9.
bool fieldIsDigits(const ScriptEvent& read, int column, int width);

// What the field-th numeric field of the line means ("roll increment", "wind X").
std::string fieldMeaning(const ScriptEvent& read, int fieldIndex);

// The events of one kind on the line.
std::vector<const ScriptEvent*> eventsOf(const ObservedLine& line, ScriptEventKind kind);

// Where a picture dot lands on screen with the scene's settings as they stand (angles as
// set, not advanced), by the show's own projection; inside is false when it is dropped.
struct ScreenSpot {
    int x = 0;
    int y = 0;
    bool inside = false;
};
ScreenSpot dotOnScreen(const SceneSettings& settings, int row, int column);
