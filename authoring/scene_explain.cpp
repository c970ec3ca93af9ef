// The explainer reads the observed reading's events, as the checker does, and says in
// words what each line did.
#include "authoring/scene_explain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "authoring/diagnostic_format.h"
#include "authoring/scene_check.h"
#include "authoring/scene_lines.h"
#include "authoring/scene_reading.h"

namespace {

// Puts one setting event into words from its value alone. The wind shift also needs the line,
// because its two parts survive only in the line's field events, and the duration also names the
// event's object.
std::string describeSetting(const ScriptEvent& event, const ObservedLine& line) {
    const int v = event.value;
    switch (event.setting) {
        case ScriptSetting::rollIncrement:
            return formatText(
                "roll increment := %d: the roll angle turns by %d a frame (256 a turn)", v, v);
        case ScriptSetting::yawIncrement:
            return formatText("yaw increment := %d: the yaw angle turns by %d a frame (256 a turn)",
                              v, v);
        case ScriptSetting::pitchIncrement:
            return formatText(
                "pitch increment := %d: the pitch angle turns by %d a frame (256 a turn)", v, v);
        case ScriptSetting::roll:
            return formatText("start roll := %d (256 a turn)", v);
        case ScriptSetting::yaw:
            return formatText("start yaw := %d (256 a turn)", v);
        case ScriptSetting::pitch:
            return formatText("start pitch := %d (256 a turn)", v);
        case ScriptSetting::screenOffsetX:
            return formatText("screen offset X := %d: the scene's centre stands near column %d", v,
                              v);
        case ScriptSetting::screenOffsetY:
            return formatText(
                "screen offset Y := %d: the scene's centre stands near row %d (plus the "
                "wobble, about 33 at the start)",
                v, v);
        case ScriptSetting::screenOffsetsShown:
            return "names no axis (x or y): changes nothing, prints the screen offsets";
        // The event's value is already the combined shift, so X and Y are taken from the first two
        // field events. With X 1 and Y 2 the words read 1 + 320 x 2 = 641, one pixel left and two
        // rows up.
        case ScriptSetting::windShift: {
            const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
            if (fields.size() >= 2) {
                return formatText(
                    "wind shift := X + 320 x Y = %d + 320 x %d = %d: each frame the smoke "
                    "moves %d pixel%s left and %d row%s up (negative: right, down)",
                    fields[0]->value, fields[1]->value, v, fields[0]->value,
                    fields[0]->value == 1 ? "" : "s", fields[1]->value,
                    fields[1]->value == 1 ? "" : "s");
            }
            // With fewer than two field events the parts cannot be told apart, so only the sum is
            // given.
            return formatText("wind shift := %d", v);
        }
        case ScriptSetting::renderMode:
            return v == static_cast<int>(RenderMode::dot)
                       ? "render mode := DOT: dots are drawn, and od pictures are read from here on"
                       : "render mode := POLYGONS: nothing is drawn, and od pictures are skipped";
        case ScriptSetting::objectCount:
            return formatText("object count := %d: objects 1 to %d take part in the show", v, v);
        case ScriptSetting::objectDuration:
            // The object is shown once more than the number says, and a negative number counts as
            // 0: 10 gives 11 frames, 0 gives 1, and -3 also gives 1.
            return formatText(
                "duration of object %d := %d: it is shown for %d frames before its morph",
                event.object, v, std::max(v, 0) + 1);
        case ScriptSetting::xSkew:
            return formatText("X skew := %d: screen x is scaled by %d/10", v, v);
        case ScriptSetting::ySkew:
            return formatText("Y skew := %d: screen y is scaled by %d/10", v, v);
        case ScriptSetting::morphPeriods:
            // The frames shown are one fewer than the steps, but at least one: 50 periods give 49
            // frames, while 1 or 0 gives 1.
            return formatText("morph periods := %d: a morph moves in %d steps, shown for %d frames",
                              v, v, std::max(v - 1, 1));
        default:
            // An empty string still counts as something said in explainLine, so such a line prints
            // no words of its own but is not mistaken for a comment.
            return {};
    }
}

// A colour value as the screen gets it: the DAC keeps the low 6 bits of the value's byte.
int shownColour(int value) {
    // Values 0 to 63 come back unchanged, which describeRamp relies on to spot the others. 64
    // becomes 0, 70 becomes 6 and -1 becomes 63.
    return value & 63;
}

// The ramp event carries its first palette entry in column and its last in value. The colours come
// from the line's field events instead, so both sources are needed for the sentence.
std::string describeRamp(const ObservedLine& line, const ScriptEvent& ramp) {
    const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
    // Fields up to index 7 are read below, so a line with fewer gets only the bare name.
    if (fields.size() < 8) return "palette ramp";
    const int first = ramp.column;
    const int last = ramp.value;
    if (last < first)
        return formatText("palette ramp %d..%d: writes nothing (last below first)", first, last);
    // Since last is not below first here, these two tests catch just the ramps that lie wholly
    // outside. A ramp such as 250..260 overlaps the palette and goes on to the full description.
    if (last < 0 || first > 255) {
        return formatText("palette ramp %d..%d: writes nothing (outside 0..255)", first, last);
    }
    // Fields 2 to 7 are pairs of start and end for red, green and blue, so the starting colour is
    // fields 2, 4 and 6 and the final colour fields 3, 5 and 7.
    std::string text = formatText(
        "palette entries %d..%d run from red %d green %d blue %d to red %d green %d "
        "blue %d (0..63)",
        first, last, shownColour(fields[2]->value), shownColour(fields[4]->value),
        shownColour(fields[6]->value), shownColour(fields[3]->value), shownColour(fields[5]->value),
        shownColour(fields[7]->value));
    // Values outside 0..63, as written, and what the screen shows of them.
    std::string changed;
    // Each value is reported once, in order of first appearance, however many fields repeat it.
    // Fields of 64, 10, 64, 70, 0 and 0 give "64 as 0, 70 as 6".
    std::vector<int> seen;
    for (std::size_t i = 2; i < 8; ++i) {
        const int value = fields[i]->value;
        if (value == shownColour(value) ||
            std::find(seen.begin(), seen.end(), value) != seen.end()) {
            continue;
        }
        seen.push_back(value);
        changed += formatText("%s%d as %d", changed.empty() ? "" : ", ", value, shownColour(value));
    }
    if (!changed.empty()) {
        text += "; the DAC keeps the low 6 bits of each value, so the screen shows " + changed;
    }
    return text;
}

// A picture row: its dots and where they land at the starting angles; stop (may be null)
// is the stop at the row's full stop that ends the reading.
std::string describeRow(const ObservedLine& line, const SceneSettings& settings,
                        const SceneDiagnostic* stop) {
    const std::vector<const ScriptEvent*> dots = eventsOf(line, ScriptEventKind::dot);
    // The row is counted from 0 in the event and printed from 1, so value 0 reads as picture row
    // 1.
    const int row = line.read->value;
    const std::string stopping =
        stop == nullptr ? std::string()
                        : formatText("the dot at column %d stops the show", stop->column);
    // A stop before the first dot has to be told apart from a plain empty row, so this test comes
    // ahead of the one for no dots.
    if (dots.empty() && stop != nullptr) {
        return formatText("picture row %d: %s", row + 1, stopping.c_str());
    }
    if (dots.empty()) return formatText("picture row %d: no dots", row + 1);
    // The starting bounds lie far outside any screen position, so the first dot replaces all four.
    // There is at least one dot by now, so they never reach the words.
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    int dropped = 0;
    for (const ScriptEvent* dot : dots) {
        const ScreenSpot spot = dotOnScreen(settings, dot->value, dot->column);
        minX = std::min(minX, spot.x);
        maxX = std::max(maxX, spot.x);
        minY = std::min(minY, spot.y);
        maxY = std::max(maxY, spot.y);
        // A dropped dot still widens the range and is still in the dot count; the words in
        // parentheses say how many of the counted dots are not seen.
        if (!spot.inside) ++dropped;
    }
    std::string where =
        minX == maxX ? formatText("screen x %d", minX) : formatText("screen x %d..%d", minX, maxX);
    where += minY == maxY ? formatText(", y %d", minY) : formatText(", y %d..%d", minY, maxY);
    std::string text =
        formatText("picture row %d: %d dot%s at %s", row + 1, static_cast<int>(dots.size()),
                   dots.size() == 1 ? "" : "s", where.c_str());
    if (dropped > 0) text += formatText(" (%d off screen)", dropped);
    if (stop != nullptr) text += ", then " + stopping;
    return text;
}

// The explainer's state over its reading: where the text goes, the scene's final settings
// (from the check before it), the warnings that name earlier lines, and the line checker.
struct Explaining {
    // When this is null the words are gathered in text instead; say makes that choice for every
    // piece of output.
    std::FILE* out = nullptr;
    // Borrowed from the explanation that explainReading is building, which outlives the reading.
    std::string* text = nullptr;
    SceneSettings settings;
    // Keyed by the reader's line number; a multimap because one line can have several warnings.
    std::multimap<int, SceneDiagnostic> lateWarnings;
    // Carries the checker's state from line to line, so it must be given every batch of events in
    // reading order.
    LineByLineCheck check;
    SceneDiagnostic stop;  // the show's stop, if it stops (stop.line 0: none at a line)
    int stopStatus = 0;
    SceneLineReading* only = nullptr;  // one line's reading only (explainSceneLine)
};

void say(Explaining& explaining, const std::string& words) {
    if (explaining.out != nullptr) {
        std::fputs(words.c_str(), explaining.out);
    } else {
        *explaining.text += words;
    }
}

// Builds the block for one line: what its events did, then its own warnings, then the late ones,
// then the stop. The block goes either to the output or, for a single-line request, into that
// request's result.
void explainLine(Explaining& explaining, const ObservedLine& line,
                 const std::vector<SceneDiagnostic>& ownWarnings) {
    SceneLineReading* only = explaining.only;
    if (only != nullptr && line.read->line != only->line) return;
    std::string text = lineText(*line.read);
    // lineText keeps zero bytes, and fputs ends its output at the first one, so they are turned
    // into blanks.
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    std::string out;
    std::vector<std::string> said;
    const bool stopsHere = explaining.stopStatus != 0 && explaining.stop.line == line.read->line;
    // The row's own words go first, so that on a picture's last row the new dot total from the
    // pictureEnd event follows them.
    if (line.read->kind == ScriptEventKind::pictureRow) {
        said.push_back(
            describeRow(line, explaining.settings, stopsHere ? &explaining.stop : nullptr));
    }
    for (const ScriptEvent* event : line.events) {
        switch (event->kind) {
            case ScriptEventKind::setting:
                said.push_back(describeSetting(*event, line));
                break;
            case ScriptEventKind::paletteRamp:
                said.push_back(describeRamp(line, *event));
                break;
            case ScriptEventKind::pictureSkipped:
                said.push_back(
                    formatText("picture of object %d skipped (the render mode is not "
                               "DOT): the lines after it are read as commands",
                               event->object));
                break;
            // Only r sets the dot's first coordinate, which is why a row of text becomes a column
            // on the screen. For example, r = 12 and c = 12 give the dot (0, 0).
            case ScriptEventKind::pictureStart:
                said.push_back(
                    formatText("picture of object %d: the next 25 lines are its rows; row r, "
                               "column c is the dot (10r - 120, 120 - 10c), so each row lands "
                               "in one screen column (the picture appears transposed)",
                               event->object));
                break;
            case ScriptEventKind::pictureEnd:
                said.push_back(formatText("object %d now has %d dot%s", event->object, event->value,
                                          event->value == 1 ? "" : "s"));
                break;
            // Other kinds, such as fields and dots, have no words of their own; describeSetting,
            // describeRamp and describeRow draw on them.
            default:
                break;
        }
    }
    // Nothing said means no event on the line had an effect worth wording, so the line is either
    // empty or taken as a comment.
    if (said.empty()) said.push_back(text.empty() ? "empty line: ignored" : "comment: ignored");
    for (const std::string& words : said) {
        if (!words.empty()) out += "      " + words + "\n";
    }
    for (const SceneDiagnostic& warning : ownWarnings) {
        out += "      warning: " + shownSourceLine(warning.message) + "\n";
    }
    const auto range = explaining.lateWarnings.equal_range(line.read->line);
    for (auto it = range.first; it != range.second; ++it) {
        out += "      warning: " + shownSourceLine(it->second.message) + "\n";
    }
    if (stopsHere) {
        out += "      error: " + shownSourceLine(explaining.stop.message) +
               formatText(": the show stops here with status %d", explaining.stopStatus) + "\n";
    }
    // The events are copied by value because the line only points into the handler's batch.
    // Returning here keeps the line's number and text out of the result.
    if (only != nullptr) {
        only->found = true;
        only->words = out;
        only->events.push_back(*line.read);
        for (const ScriptEvent* event : line.events) only->events.push_back(*event);
        return;
    }
    say(explaining, formatText("%4d  ", line.read->line) + shownSourceLine(text) + "\n" + out);
}

// The checker sees every batch before explainLine can skip a line, so a single-line request gets
// the same warnings as a full explanation.
void explainLineHandler(void* context, const std::vector<ScriptEvent>& events) {
    auto* explaining = static_cast<Explaining*>(context);
    const std::vector<SceneDiagnostic> own = checkNextLine(*explaining->check, events);
    for (const ObservedLine& line : groupByLine(events)) explainLine(*explaining, line, own);
}

}  // namespace

namespace {

// Reads the script twice: the check supplies the final settings, late warnings and stop, and the
// observed reading then words each line through explainLineHandler. A non-null only narrows the
// result to one line.
SceneExplanation explainReading(const char* path, std::FILE* out, SceneLineReading* only) {
    SceneExplanation explanation;
    // First the check: the scene's final settings, and the warnings about the whole scene
    // that belong under lines already read when they are found.
    const SceneCheckForLines checked = checkSceneLateWarnings(path);
    explanation.stopStatus = checked.check.stopStatus;
    explanation.stopMessage = checked.check.stopMessage;
    explanation.stop = checked.check.stop;
    // On this status there is no second reading and nothing is written; the caller has just the
    // stop, and a requested line stays not found.
    if (checked.check.stopStatus == 6) return explanation;

    const auto explaining = std::make_unique<Explaining>();
    explaining->out = out;
    explaining->text = &explanation.text;
    explaining->settings = checked.settings;
    explaining->check = startLineByLineCheck();
    explaining->stop = checked.check.stop;
    explaining->stopStatus = checked.check.stopStatus;
    explaining->only = only;
    std::vector<const SceneDiagnostic*> sceneWarnings;
    for (const SceneDiagnostic& warning : checked.check.warnings) {
        if (warning.line > 0) {
            explaining->lateWarnings.emplace(warning.line, warning);
        } else {
            // These pointers refer to warnings inside checked, which lives until this function
            // returns.
            sceneWarnings.push_back(&warning);
        }
    }
    say(*explaining,
        "Where dots land is shown at the starting angles, with the scene's final skews "
        "and offsets.\n");
    ScriptObserver observer;
    observer.lineHandler = explainLineHandler;
    // The handler gets its state through this bare pointer, so explaining must stay alive until
    // readSceneObserved returns.
    observer.context = explaining.get();
    observer.byteLimit = kCheckedScriptByteLimit;
    const SceneReading reading = readSceneObserved(path, observer);
    // Whole-scene warnings are handed over even when the show stops, leaving the caller to decide
    // on them. They are copied because checked ends with this function.
    if (only != nullptr) {
        for (const SceneDiagnostic* warning : sceneWarnings)
            only->sceneWarnings.push_back(*warning);
        return explanation;
    }
    // After a stop, neither the whole-scene warnings nor the closing line is written; the last
    // thing told is the error.
    if (reading.stopStatus == 0) {
        for (const SceneDiagnostic* warning : sceneWarnings) {
            say(*explaining, "warning: " + shownSourceLine(warning->message) + "\n");
        }
        // A reading cut off by the byte limit has not come to the script's end, so the closing
        // line is held back.
        if (!reading.limitReached) {
            say(*explaining, "End of script: \"Press any key to begin.\", then the show.\n");
        }
    }
    return explanation;
}

}  // namespace

SceneExplanation explainScene(const char* path, std::FILE* out) {
    return explainReading(path, out, nullptr);
}

// Costs a full check and reading whichever line is asked for, since what a line does can depend on
// those before it.
SceneLineReading explainSceneLine(const char* path, int line) {
    SceneLineReading reading;
    reading.line = line;
    // The line number is set before this call because explainLine compares against it. The result
    // arrives through the pointer; the explanation's text holds just the opening sentence and is
    // dropped.
    const SceneExplanation explanation = explainReading(path, nullptr, &reading);
    reading.stopStatus = explanation.stopStatus;
    reading.stopMessage = explanation.stopMessage;
    reading.stop = explanation.stop;
    return reading;
}
