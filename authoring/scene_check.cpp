// The checker interprets one observed reading: the reader's own events say which lines
// were read as what, which fields gave which values and what they set; nothing here reads
// the script a second time.
#include "authoring/scene_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

#include "authoring/scene_line_shapes.h"
#include "authoring/scene_lines.h"
#include "authoring/scene_reach.h"
#include "authoring/scene_reading.h"
#include "motion/motion.h"

namespace {

constexpr int kPictureRows = 25;
constexpr int kWindLimit = 639;  // two screen rows: the farthest the smoke step may sample
constexpr int kColourLimit = 63;
// The edges of the drawn area. The messages in checkOffScreen spell the same four numbers out in
// their text, so both have to change together.
constexpr int kFirstDrawnColumn = 10;
constexpr int kLastDrawnColumn = 308;
constexpr int kFirstDrawnRow = 6;
constexpr int kLastDrawnRow = 194;

const char* plural(int count) {
    return count == 1 ? "" : "s";
}

// What a line did, in a few words, from its events.
std::string lineEffect(const ObservedLine& line) {
    std::string words;
    for (const ScriptEvent* event : line.events) {
        std::string effect;
        if (event->kind == ScriptEventKind::paletteRamp) {
            // A ramp event carries its first entry in column and its last entry in value.
            effect = formatText("a palette ramp of entries %d..%d", event->column, event->value);
        } else if (event->kind == ScriptEventKind::setting) {
            const int v = event->value;
            switch (event->setting) {
                case ScriptSetting::screenOffsetsShown:
                    effect = "it prints the screen offsets";
                    break;
                case ScriptSetting::renderMode:
                    effect = v == static_cast<int>(RenderMode::dot) ? "render mode DOT"
                                                                    : "render mode POLYGONS";
                    break;
                case ScriptSetting::objectDuration:
                    effect = formatText("duration of object %d = %d", event->object, v);
                    break;
                default: {
                    // Indexed by the numeric value of ScriptSetting, so the order must follow that
                    // enumeration. An empty name gives no words, and the size test below covers
                    // settings added past the end.
                    static const char* const names[] = {"",
                                                        "roll increment",
                                                        "yaw increment",
                                                        "pitch increment",
                                                        "start roll",
                                                        "start yaw",
                                                        "start pitch",
                                                        "screen offset X",
                                                        "screen offset Y",
                                                        "",
                                                        "wind shift",
                                                        "",
                                                        "object count",
                                                        "",
                                                        "X skew",
                                                        "Y skew",
                                                        "morph periods"};
                    const auto index = static_cast<std::size_t>(event->setting);
                    if (index < std::size(names) && names[index][0] != '\0') {
                        effect = formatText("%s = %d", names[index], v);
                    }
                    break;
                }
            }
        }
        if (effect.empty()) continue;
        if (!words.empty()) words += ", ";
        words += effect;
    }
    // Events such as dots or fields give no words of their own; if nothing else is left, the
    // sentence still needs an ending.
    return words.empty() ? std::string("it is read as one") : words;
}

// The object number of an o line as written: the digit, or the character that stands
// there ('a', or its code when it cannot be shown).
std::string objectNumberText(const ScriptEvent& read) {
    // The number is the fourth byte of the line, as in "od 5" or "ol 5".
    const auto code = static_cast<unsigned char>(read.bytes[3]);
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    if (code > ' ' && code < 0x7f) return formatText("'%c'", code);
    return formatText("(character code %u)", code);
}

// A line that a diagnostic may name later: a copy of its read event, or none.
struct LineCopy {
    // Held by value, so a warning made at the end of the script can still quote a line read long
    // before. The pointer from get() is good only as long as this copy lives; null means there was
    // no such line.
    bool present = false;
    ScriptEvent read;
    const ScriptEvent* get() const { return present ? &read : nullptr; }
};

LineCopy copyOf(const ScriptEvent* read) {
    LineCopy copy;
    if (read != nullptr) {
        copy.present = true;
        copy.read = *read;
    }
    return copy;
}

// Shared by the whole process and consulted each time a warning is made. A name that no check uses
// simply matches nothing.
std::vector<std::string> silenced;

bool isSilenced(const std::string& name) {
    return std::find(silenced.begin(), silenced.end(), name) != silenced.end();
}

// Collects the warnings of one reading. Every check reports through warn, which applies silencing,
// counting, the late-only filter, the limit and the streaming in that order.
struct Checker {
    std::vector<SceneDiagnostic> held;  // found and not yet handed on, in order of finding
    std::int32_t currentLine = 0;       // the line being checked; 0 once the reading is over
    std::int64_t count = 0;             // every warning found (silenced ones not)
    std::size_t heldLimit = 0;          // 0: keep all
    std::size_t dropped = 0;            // warnings past heldLimit
    DiagnosticSink sink;                // when set, warnings go there instead of being kept
    bool lateOnly = false;              // keep only the warnings that name an earlier line

    void warn(const char* name, const ScriptEvent* read, int column, std::string message,
              int width = 1, std::string fixit = {}) {
        if (isSilenced(name)) return;
        SceneDiagnostic diagnostic;
        if (read != nullptr) {
            diagnostic.line = read->line;
            diagnostic.column = column + 1;
            diagnostic.endColumn = column + std::max(width, 1);
            diagnostic.sourceLine = lineText(*read);
            diagnostic.fixit = std::move(fixit);
        }
        diagnostic.name = name;
        diagnostic.message = std::move(message);
        // Counted before the filters below, so the total also covers warnings that are then left
        // out or dropped.
        ++count;
        if (lateOnly && currentLine != 0 && diagnostic.line == currentLine) return;
        if (heldLimit != 0 && held.size() >= heldLimit) {
            ++dropped;
            return;
        }
        held.push_back(std::move(diagnostic));
        // Batches go out only during the reading; runCheck hands on what remains once the
        // whole-scene checks are done.
        if (sink.take != nullptr && currentLine != 0 && held.size() >= kHeldWhileReading) {
            handOn();
        }
    }

    // Hands the held warnings to the sink, in line order.
    void handOn() {
        // Stable, so warnings of one line keep the order in which they were found. The order holds
        // within one batch only: a later batch may still name an earlier line.
        std::stable_sort(
            held.begin(), held.end(),
            [](const SceneDiagnostic& a, const SceneDiagnostic& b) { return a.line < b.line; });
        for (const SceneDiagnostic& diagnostic : held) sink.take(sink.context, diagnostic);
        held.clear();
    }

    // Streaming: warnings are sorted and handed on in batches of this many.
    static constexpr std::size_t kHeldWhileReading = 4096;
};

// The "did you mean '...'?" of a message: the line as probably meant.
std::string meantLine(const std::string& message) {
    const std::string mark = "did you mean '";
    // Searched from the end, because the message may quote script text before its own suggestion.
    // A message ending in "did you mean 'm 1'?" gives "m 1"; one without a complete suggestion
    // gives an empty string.
    const std::size_t start = message.rfind(mark);
    if (start == std::string::npos) return {};
    const std::size_t end = message.rfind("'?");
    if (end == std::string::npos || end < start + mark.size()) return {};
    return message.substr(start + mark.size(), end - start - mark.size());
}

// Warns of each field that holds anything but digits, giving the value the reader made of it next
// to the characters that stand there. The message is put together in stages, and the suggested
// line, if there is one, comes last.
void checkFields(Checker& checker, const ObservedLine& line) {
    const ScriptEvent& read = *line.read;
    const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
    const bool angle = read.bytes[0] == 'i' || read.bytes[0] == 's';
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const ScriptEvent& field = *fields[f];
        if (fieldIsDigits(read, field.column, field.width)) continue;
        // Offsets from 0 are shown as columns from 1: offset 4 and width 3 read "columns 5-7".
        std::string where = field.width == 1 ? formatText("column %d holds", field.column + 1)
                                             : formatText("columns %d-%d hold", field.column + 1,
                                                          field.column + field.width);
        std::string message =
            fieldMeaning(read, static_cast<int>(f)) + " reads " + std::to_string(field.value) +
            ": " + where + " \"" + escapedBytes(read, field.column, field.width) + "\", not " +
            (field.width == 1 ? std::string("a digit") : std::to_string(field.width) + " digits");
        if (field.column + field.width > read.length) {
            // Past the line's zero byte the buffer still holds what earlier lines left there.
            bool leftovers = false;
            // Starts after the zero byte at read.length. With a length of 6 and a field at offsets
            // 5 to 7, only byte 7 is looked at.
            for (int i = std::max(field.column, read.length + 1); i < field.column + field.width;
                 ++i) {
                if (read.bytes[static_cast<std::size_t>(i)] != '\0') leftovers = true;
            }
            // The parenthesis opened here is closed by the next statement, with or without the
            // remark about leftovers.
            message += field.column >= read.length ? " (the field lies past the end of the line"
                                                   : " (the line ends inside the field";
            message += leftovers ? ", where an earlier, longer line left characters)" : ")";
        }
        const std::string text = lineText(read);
        // A tab anywhere before the field's end counts, since it shifts what follows it on the
        // screen. Without a tab find returns npos, which is larger than any column.
        if (text.find('\t') < static_cast<std::size_t>(field.column + field.width)) {
            message += " (a tab is one character, not a run of spaces)";
        }
        // The suggestion is used twice: inside the message, and as the fix-it shown under the
        // caret.
        const std::string suggestion = suggestedLine(read, fields, angle);
        if (!suggestion.empty()) message += "; did you mean '" + suggestion + "'?";
        checker.warn("field", &read, field.column, message, field.width, suggestion);
    }
}

// What the last line that set a value said, for the checks of the scene as a whole.
struct Setter {
    // Null from read() means that no line ever set the value. The whole-scene checks depend on
    // this to tell a value left at its default from the same value written out.
    LineCopy line;
    std::int32_t value = 0;
    int column = 0;
    const ScriptEvent* read() const { return line.get(); }
};

// The od line that a later warning points at, and the number of dots reported when the picture
// ended.
struct PictureInfo {
    LineCopy odLine;
    int dots = 0;
};

// The palette entries whose colour the whole-scene checks look at: the smoke's floor
// 0..2 and the dots' 255. For each, the last ramp line that wrote it.
constexpr int kWatchedEntries[] = {0, 1, 2, 255};

// Filled line by line and read by checkWholeScene at the end. The arrays of kObjectSlots are
// indexed by object number minus 1, and rampOf runs in step with kWatchedEntries.
struct SceneFacts {
    Setter objectCount, xSkew, ySkew, wind, periods, mode;
    Setter duration[kObjectSlots];
    PictureInfo picture[kObjectSlots];
    LineCopy rampOf[std::size(kWatchedEntries)];
    // Set when an od line came before the dot mode was on, so that the warning about the missing
    // picture can give that as the reason.
    bool pictureSkipped[kObjectSlots] = {};
};

void noteSetting(SceneFacts& facts, const ObservedLine& line, const ScriptEvent& event,
                 Checker& checker, bool quiet) {
    // Where the line's field of that index begins, or 0 when the line has no such field, so that a
    // warning can always be placed.
    const auto fieldColumn = [&line](std::size_t index) {
        const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
        return index < fields.size() ? fields[index]->column : 0;
    };
    // A later line replaces what an earlier one left, so the warnings point at the line whose
    // value counts in the end.
    const Setter setter{copyOf(line.read), event.value, fieldColumn(0)};
    switch (event.setting) {
        case ScriptSetting::objectCount:
            facts.objectCount = setter;
            break;
        case ScriptSetting::xSkew:
            facts.xSkew = setter;
            break;
        case ScriptSetting::ySkew:
            facts.ySkew = setter;
            break;
        case ScriptSetting::windShift:
            facts.wind = setter;
            break;
        case ScriptSetting::morphPeriods:
            facts.periods = setter;
            break;
        case ScriptSetting::renderMode:
            facts.mode = setter;
            break;
        case ScriptSetting::objectDuration:
            if (event.object >= 1 && event.object <= kObjectSlots) {
                // On this line the first field is the object number and the second the duration,
                // hence field 1 here and field 0 in the warning below.
                facts.duration[event.object - 1] =
                    Setter{copyOf(line.read), event.value, fieldColumn(1)};
            } else {
                checker.warn(
                    "object-number", line.read, fieldColumn(0),
                    formatText("object number %s is outside 1..9: this line changes nothing",
                               objectNumberText(*line.read).c_str()));
            }
            break;
        case ScriptSetting::screenOffsetsShown:
            // The line has already had a warning that says what it did; a second one would repeat
            // it.
            if (quiet) break;
            checker.warn("h-axis", line.read, 1,
                         "an h line needs x or y in column 2: this line changes nothing (it "
                         "prints the screen offsets)");
            break;
        default:
            break;
    }
}

// Tells ramps that write nothing from those that write, remembers the latter for checkPalette, and
// then checks the colour values.
void checkRamp(Checker& checker, SceneFacts& facts, const ObservedLine& line) {
    const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
    const std::vector<const ScriptEvent*> ramps = eventsOf(line, ScriptEventKind::paletteRamp);
    // The fields are the two entry numbers followed by six colour values; with fewer than eight
    // the indexes below would run past the end.
    if (ramps.empty() || fields.size() < 8) return;
    const int first = ramps[0]->column;
    const int last = ramps[0]->value;
    const ScriptEvent& read = *line.read;
    const bool entriesAreDigits = fieldIsDigits(read, fields[0]->column, fields[0]->width) &&
                                  fieldIsDigits(read, fields[1]->column, fields[1]->width);
    if (last < first) {
        // When an entry number is not made of digits, the field warning already explains the odd
        // value, and calling the ramp empty would only hide the cause.
        if (entriesAreDigits) {
            checker.warn(
                "empty-ramp", &read, fields[1]->column,
                formatText("this ramp writes nothing: its last entry %d is below its first "
                           "entry %d",
                           last, first));
        }
    } else if (last < 0 || first >= kPaletteEntries) {
        checker.warn(
            "empty-ramp", &read, fields[0]->column,
            formatText("this ramp writes nothing: entries %d..%d lie outside 0..255", first, last),
            3);
    } else {
        // Only a ramp that really writes gets here. One of entries 0..31 is noted for 0, 1 and 2
        // but not for 255; a later ramp over the same entry takes its place.
        for (std::size_t i = 0; i < std::size(kWatchedEntries); ++i) {
            if (first <= kWatchedEntries[i] && kWatchedEntries[i] <= last) {
                facts.rampOf[i] = copyOf(&read);
            }
        }
    }
    for (std::size_t f = 2; f < 8; ++f) {
        const ScriptEvent& field = *fields[f];
        // A field that is not digits is left to the field warning; its value was not meant as a
        // colour.
        if (!fieldIsDigits(read, field.column, field.width)) continue;
        if (field.value > kColourLimit) {
            // For example 70 is shown as 6, as 70 & 63 is 6.
            checker.warn("colour-range", &read, field.column,
                         formatText("colour %d is above 63: the screen keeps its low 6 bits, %d",
                                    field.value, field.value & kColourLimit),
                         field.width);
        }
    }
}

// The picture whose rows are being read. The flags limit each kind of remark to one full message a
// picture, so that a drawing shifted by a column does not give 25 warnings.
struct PictureReading {
    int object = 0;
    LineCopy odLine;
    int rows = 0;
    bool marginDotWarned = false;
    bool wideRowWarned = false;
    bool swallowWarned = false;
};

// An od line that was not read as a picture, and how many of the lines after it are still taken to
// be its rows.
struct SkippedPicture {
    int object = 0;
    int linesLeft = 0;
};

void checkPictureRow(Checker& checker, PictureReading& picture, const ObservedLine& line) {
    const std::string text = lineText(*line.read);
    ++picture.rows;
    // The event counts rows from 0, the messages from 1.
    const int row = line.read->value + 1;
    // A command is looked for first, so a line that could pass for both is called a command.
    const char* kind = looksLikeCommand(text)   ? "command"
                       : looksLikeComment(text) ? "comment"
                                                : nullptr;
    if (kind != nullptr) {
        if (!picture.swallowWarned) {
            picture.swallowWarned = true;
            // Only the first swallowed line explains the rule and gives the number of proper rows
            // before it; the later ones get the short message below.
            checker.warn(
                "picture-rows", line.read, 0,
                formatText("object %d's picture has only %d row%s: a picture takes the 25 "
                           "lines after its od line, so this line, which looks like a %s, is "
                           "read as its row %d and not run",
                           picture.object, row - 1, plural(row - 1), kind, row));
        } else {
            checker.warn("picture-rows", line.read, 0,
                         formatText("this line, which looks like a %s, is read as row %d of object "
                                    "%d's picture and not run",
                                    kind, row, picture.object));
        }
    } else if (!picture.marginDotWarned && !text.empty() && text[0] == '.') {
        // The tests form one chain, so a row with both a margin dot and dots too far right gets
        // this warning; the other can still come from a later row.
        picture.marginDotWarned = true;
        checker.warn("picture-columns", line.read, 0,
                     "a full stop in column 1 is not a dot: column 1 of a picture row is its "
                     "margin, and the picture's 25 columns are columns 2 to 26");
    } else if (!picture.wideRowWarned && text.find('.', 26) != std::string::npos) {
        // Offset 26 is column 27, the first one after the margin and the 25 columns of the
        // picture.
        picture.wideRowWarned = true;
        checker.warn("picture-columns", line.read, 26,
                     "full stops after column 26 are not dots: a picture has 25 columns, "
                     "columns 2 to 26 of its rows");
    }
}

// Tries every object of the show at the angles the rotation reaches and warns once for each object
// that loses dots at any of them. The warning names the sides crossed and how far the object goes.
void checkOffScreen(Checker& checker, const SceneFacts& facts, const Scene& scene, int slots) {
    // Worked out once for all objects, because the angles depend on the scene's settings and not
    // on the object.
    const std::vector<SceneSettings> steps = reachedAngles(scene.settings);
    for (int slot = 0; slot < slots; ++slot) {
        // Without a picture there are no dots to test, and no od line to point at.
        if (!facts.picture[slot].odLine.present) continue;
        const ScreenReach reach = objectReach(scene.objects.slot[slot], steps);
        const int stepsClipped = reach.stepsClipped;
        const int minX = reach.minX, maxX = reach.maxX, minY = reach.minY, maxY = reach.maxY;
        if (stepsClipped == 0) continue;
        std::string sides;
        const auto side = [&sides](const char* name) {
            if (!sides.empty()) sides += ", ";
            sides += name;
        };
        if (minY < kFirstDrawnRow)
            side(formatText("the top (y down to %d, drawn from 6)", minY).c_str());
        if (maxY > kLastDrawnRow)
            side(formatText("the bottom (y up to %d, drawn to 194)", maxY).c_str());
        if (minX < kFirstDrawnColumn)
            side(formatText("the left (x down to %d, drawn from 10)", minX).c_str());
        if (maxX > kLastDrawnColumn)
            side(formatText("the right (x up to %d, drawn to 308)", maxX).c_str());
        if (sides.empty()) sides = "the edges";  // only when a coordinate wrapped at 16 bits
        const std::string when = stepsClipped == static_cast<int>(steps.size())
                                     ? std::string("at every angle")
                                     : formatText("at %d of the %d angles the rotation reaches",
                                                  stepsClipped, static_cast<int>(steps.size()));
        checker.warn("offscreen", facts.picture[slot].odLine.get(), 0,
                     formatText("dots of object %d fall off the screen %s, past %s: move it with "
                                "hx/hy or shrink it with tsx/tsy",
                                slot + 1, when.c_str(), sides.c_str()));
    }
}

// The colour an entry reaches the screen with: the low 6 bits of its low byte.
int shown(std::int16_t value) {
    // A stored 64 therefore shows as 0, and the checks below call it black.
    return value & kColourLimit;
}

// Knows only the entries in kWatchedEntries; for others, and for a watched entry no ramp wrote,
// the result is null and the warning then names no line.
const ScriptEvent* lastRampCovering(const SceneFacts& facts, int entry) {
    for (std::size_t i = 0; i < std::size(kWatchedEntries); ++i) {
        if (kWatchedEntries[i] == entry) return facts.rampOf[i].get();
    }
    return nullptr;
}

void checkPalette(Checker& checker, const SceneFacts& facts, const Palette& palette) {
    // Looks at the finished palette, not at single ramps, and stops at the first entry that is not
    // black: one ramp usually sets them all, so one warning is enough.
    for (int entry = 0; entry <= 2; ++entry) {
        const int r = shown(palette.red[entry]);
        const int g = shown(palette.green[entry]);
        const int b = shown(palette.blue[entry]);
        if (r == 0 && g == 0 && b == 0) continue;
        const ScriptEvent* ramp = lastRampCovering(facts, entry);
        checker.warn(
            "palette", ramp, 0,
            formatText("palette entry %d is %d,%d,%d, not black: the smoke fades only down "
                       "to entries 0..2, so the screen keeps a glow that never goes",
                       entry, r, g, b));
        break;
    }
    if (shown(palette.red[255]) == 0 && shown(palette.green[255]) == 0 &&
        shown(palette.blue[255]) == 0) {
        // Null separates the two causes: the entry was never set, or some ramp set it to black. In
        // the second case the warning can point at that ramp.
        const ScriptEvent* ramp = lastRampCovering(facts, 255);
        checker.warn("palette", ramp, 0,
                     ramp == nullptr ? "no p line sets palette entry 255, the colour of fresh "
                                       "dots: it stays black and the dots are invisible"
                                     : "palette entry 255, the colour of fresh dots, is black: "
                                       "the dots are invisible");
    }
}

// Checks what only the complete script can show: values never set, values that do not fit
// together, and objects without a picture or duration. Called only when the reading ran to its
// end, since a stop would make things look missing that merely come later.
void checkWholeScene(Checker& checker, const SceneFacts& facts, const Scene& scene) {
    const SceneSettings& settings = scene.settings;
    const bool dotMode = settings.renderMode == RenderMode::dot;
    if (facts.mode.read() == nullptr) {
        checker.warn("render-mode", nullptr, 0,
                     "no 'm 1' line: the render mode stays none, nothing is drawn and no "
                     "picture is read");
    } else if (!dotMode) {
        checker.warn("render-mode", facts.mode.read(), 2,
                     "the render mode is POLYGONS: nothing is drawn (only 'm 1', DOT, draws "
                     "dots)");
    }
    const int count = settings.objectCount;
    if (facts.objectCount.read() == nullptr) {
        checker.warn("object-count", nullptr, 0,
                     "no os line: the object count stays 0, and only object 1 is shown");
    } else if (count < 1 || count > kObjectSlots) {
        checker.warn("object-count", facts.objectCount.read(), facts.objectCount.column,
                     formatText("object count %d is outside 1..9: the show uses %d", count,
                                std::clamp(count, 1, kObjectSlots)));
    }
    // The number of objects checked as part of the show: a count of 0 gives 1, and 12 gives 9.
    const int slots = std::clamp(count, 1, kObjectSlots);
    for (int slot = 0; slot < kObjectSlots; ++slot) {
        const bool inShow = slot < slots;
        const PictureInfo& picture = facts.picture[slot];
        const Setter& duration = facts.duration[slot];
        if (!inShow) {
            // Needs a real count line. Without one the warning above has already said that only
            // object 1 is shown, and each further picture would repeat it.
            if (picture.odLine.present && picture.dots > 0 && facts.objectCount.read()) {
                checker.warn("object-count", picture.odLine.get(), 3,
                             formatText("object %d has a picture but never shows: the object "
                                        "count is %d",
                                        slot + 1, count));
            }
            continue;
        }
        // Something missing has no line of its own, so these warnings point at the line that set
        // the object count, at its fourth column, or at no line if there is none.
        const ScriptEvent* countLine = facts.objectCount.read();
        // Pictures are read in dot mode only, so in another mode a missing one says nothing beyond
        // the render-mode warning.
        if (dotMode && !picture.odLine.present) {
            checker.warn(
                "picture", countLine, countLine ? 3 : 0,
                facts.pictureSkipped[slot]
                    ? formatText("object %d takes part in the show but has no picture: its "
                                 "od %d line came before 'm 1'",
                                 slot + 1, slot + 1)
                    : formatText("object %d takes part in the show but has no picture (no "
                                 "od %d line)",
                                 slot + 1, slot + 1));
        } else if (dotMode && picture.dots == 0) {
            checker.warn("picture", picture.odLine.get(), 3,
                         formatText("the picture of object %d has no dots: nothing is drawn while "
                                    "it is shown",
                                    slot + 1));
        }
        if (duration.read() == nullptr) {
            checker.warn("duration", countLine, countLine ? 3 : 0,
                         formatText("object %d takes part in the show but has no duration (no "
                                    "ol %d line): it is shown for one frame",
                                    slot + 1, slot + 1));
        } else if (duration.value <= 0 && fieldIsDigits(*duration.read(), duration.column, 3)) {
            // Reached only when the field really holds digits; a 0 that came from other characters
            // has its field warning already.
            checker.warn("duration", duration.read(), duration.column,
                         formatText("a duration of 0 shows object %d for one frame only", slot + 1),
                         3);
        }
    }
    // Both parts are needed: a 0 that no line wrote gets no warning.
    if (facts.periods.read() != nullptr && settings.morphPeriods == 0) {
        checker.warn("morph-periods", facts.periods.read(), facts.periods.column,
                     "morph periods of 0: each morph jumps in one frame", 2);
    }
    if (facts.wind.read() != nullptr &&
        (settings.windShift < -kWindLimit || settings.windShift > kWindLimit)) {
        checker.warn("wind", facts.wind.read(), facts.wind.column,
                     formatText("the wind shift X + 320 x Y is %d, outside -639..639: the smoke "
                                "samples more than two rows away, wrapping around the image's ends",
                                settings.windShift),
                     7);
    }
    // Both skews get the same checks. The third letter of the word, x or y, also picks the axis
    // name and "column" or "row" in the messages.
    const struct {
        const Setter& setter;
        const char* word;
        std::int16_t value;
    } skews[] = {{facts.xSkew, "tsx", settings.xSkew}, {facts.ySkew, "tsy", settings.ySkew}};
    for (const auto& skew : skews) {
        if (skew.setter.read() == nullptr) {
            checker.warn(
                "skew", nullptr, 0,
                formatText("no %s line: the %c skew stays 1/10, so the scene is drawn at a "
                           "tenth of its size (%s 10 is full size)",
                           skew.word, skew.word[2] == 'x' ? 'X' : 'Y', skew.word));
        } else if (skew.value == 0) {
            checker.warn(
                "skew", skew.setter.read(), skew.setter.column,
                formatText("a %c skew of 0 puts every dot on one %s",
                           skew.word[2] == 'x' ? 'X' : 'Y', skew.word[2] == 'x' ? "column" : "row"),
                2);
        }
    }
    checkPalette(checker, facts, scene.palette);
    // In any other mode nothing is drawn, so nothing can fall off the screen.
    if (dotMode) checkOffScreen(checker, facts, scene, slots);
}

}  // namespace

// The checker's state over one reading, fed one line at a time.
struct CheckPass {
    // Carried from line to line, so one pass must see the lines of one script in order. The type
    // stands outside the unnamed namespace because functions with external linkage take it as a
    // parameter.
    Checker checker;
    SceneFacts facts;
    // Holds a value only while picture rows are being read; the first line of another kind empties
    // it.
    std::optional<PictureReading> picture;
    SkippedPicture skipped;
    bool quietLine = false;  // a row of a skipped picture: warned about as such, and only so
    LineCopy lastLine;       // the line read last: where a stop happened
    int lastLineDots = 0;    // the dots stored from it
};

namespace {

// Works in two steps. First the line is sorted into picture row, row of a skipped picture, comment
// or command, which sets quietLine and gives the warnings about its text. Then its events are gone
// through to record facts, and that step relies on quietLine being up to date.
void checkLine(CheckPass& pass, const ObservedLine& line) {
    Checker& checker = pass.checker;
    SceneFacts& facts = pass.facts;
    std::optional<PictureReading>& picture = pass.picture;
    SkippedPicture& skipped = pass.skipped;
    bool& quietLine = pass.quietLine;
    const ScriptEvent& read = *line.read;
    checker.currentLine = read.line;
    // Kept for stopDiagnostic: if the show stops, this is the line it stopped at, and the dot
    // count tells how far into the row it got.
    pass.lastLine = copyOf(&read);
    pass.lastLineDots = static_cast<int>(eventsOf(line, ScriptEventKind::dot).size());
    // The buffer is full and its last character is not a line feed, so the line went on. A line
    // that just fits, line feed included, passes.
    if (read.length == kLineBufferSize - 1 && read.bytes[kLineBufferSize - 2] != '\n') {
        checker.warn("long-line", &read, kLineBufferSize - 2,
                     "this line is longer than 128 characters: the show reads its rest as "
                     "the next line");
    }
    if (line.read->kind == ScriptEventKind::pictureRow) {
        if (picture) checkPictureRow(checker, *picture, line);
    } else {
        // Comes before the events are handled, so an od line first ends the old picture and then
        // starts its own.
        picture.reset();
        const std::string text = lineText(*line.read);
        const bool acted = !line.events.empty();
        // A line that looks like a command ends the skipped picture early, even if fewer than 25
        // rows have gone by; the other branches then clear the count.
        quietLine = skipped.linesLeft > 0 && !looksLikeCommand(text);
        if (quietLine) {
            --skipped.linesLeft;
            // Rows that the reader ignored do no harm and pass without a word.
            if (acted) {
                checker.warn("picture-order", line.read, 0,
                             formatText("this row of object %d's skipped picture runs as a "
                                        "command: %s",
                                        skipped.object, lineEffect(line).c_str()));
            }
        } else if (acted && !looksLikeCommand(text) && looksLikeComment(text)) {
            // Prose whose first letter is a command letter: its "fields" were never
            // meant as numbers, so the one warning says what the show made of it.
            skipped.linesLeft = 0;
            // Keeps the h line's own warning from being added to this one.
            quietLine = true;
            checker.warn("comment", line.read, 0,
                         "this line reads like a comment, but its first letter makes it a "
                         "command: " +
                             lineEffect(line) + "; start comments with '#'",
                         1, "# " + text);
        } else {
            skipped.linesLeft = 0;
            checkFields(checker, line);
            // An ignored line of words is a comment, whatever its first letter.
            if (!acted && !looksLikeComment(text)) {
                const std::string near = nearCommand(text);
                // Reached only by lines that did nothing. The result is the whole message, or
                // empty when the line resembles no command.
                if (!near.empty()) {
                    const std::size_t first = text.find_first_not_of(" \t");
                    std::string meant = meantLine(near);
                    // If the message suggests no line but the text starts with blanks, the fix-it
                    // is the line without them: "  m 1" becomes "m 1".
                    if (meant.empty() && first != std::string::npos && first > 0) {
                        meant = text.substr(first);
                    }
                    checker.warn("near-command", line.read, 0, near, 1, meant);
                }
            }
        }
    }
    for (const ScriptEvent* event : line.events) {
        switch (event->kind) {
            case ScriptEventKind::setting:
                noteSetting(facts, line, *event, checker, quietLine);
                break;
            case ScriptEventKind::paletteRamp:
                checkRamp(checker, facts, line);
                break;
            case ScriptEventKind::pictureSkipped:
                checker.warn("picture-order", line.read, 0,
                             formatText("the picture of object %d is not read: the render mode "
                                        "is not DOT yet ('m 1' must come before the od lines), "
                                        "so its rows are read as commands",
                                        event->object));
                // Set after the line has been sorted, so the count starts with the next line and
                // not with the od line itself.
                skipped = SkippedPicture{event->object, kPictureRows};
                if (event->object >= 1 && event->object <= kObjectSlots) {
                    facts.pictureSkipped[event->object - 1] = true;
                }
                break;
            case ScriptEventKind::pictureStart:
                // A new value for each od line, so the row count and the once-a-picture flags
                // start again.
                picture = PictureReading{event->object, copyOf(line.read), 0, false, false, false};
                if (event->object >= 1 && event->object <= kObjectSlots) {
                    // Noted at the start, so a picture cut short by the end of the script still
                    // counts as present.
                    facts.picture[event->object - 1].odLine = copyOf(line.read);
                } else {
                    checker.warn("object-number", line.read, 3,
                                 formatText("object number %s is outside 1..9: the picture is "
                                            "read but stored nowhere (a dot in it stops the show)",
                                            objectNumberText(*line.read).c_str()));
                }
                break;
            case ScriptEventKind::pictureEnd:
                if (event->object >= 1 && event->object <= kObjectSlots) {
                    facts.picture[event->object - 1].dots = event->value;
                }
                // A picture that ends with fewer than 25 rows ran out of script. The warning
                // points at the od line, as the rows it asks for do not exist.
                if (picture && picture->rows < kPictureRows) {
                    checker.warn("picture-rows", picture->odLine.get(), 0,
                                 formatText("the script ends after %d of the 25 rows of object "
                                            "%d's picture",
                                            picture->rows, picture->object));
                }
                break;
            default:
                break;
        }
    }
}

// The context is the CheckPass that runCheck put into the observer. One call may bring events of
// several lines, so they are grouped first and checked in turn.
void checkLineHandler(void* context, const std::vector<ScriptEvent>& events) {
    auto* pass = static_cast<CheckPass*>(context);
    for (const ObservedLine& line : groupByLine(events)) checkLine(*pass, line);
}

// The column of the full stop at which a picture row stopped the show: the one after the
// dots already stored from the row (the 292nd dot, or the first dot of a slot outside
// 1..9), columns counted from 1.
int stopColumn(const ScriptEvent& row, int dotsStored) {
    int seen = 0;
    // Starts at offset 1 to leave out the margin and ends after the 25 picture columns, at the end
    // of the line or at a line feed.
    for (int position = 1; position <= kPictureRows && position < row.length; ++position) {
        const char c = row.bytes[static_cast<std::size_t>(position)];
        if (c == '\0' || c == '\n') break;
        // seen goes up only at full stops, because the right side is not evaluated for other
        // characters. In the row " ..  ." with 2 dots stored, the third stop is at offset 5, which
        // is column 6.
        if (c == '.' && seen++ == dotsStored) return position + 1;
    }
    return 1;
}

// Makes the error for a show that would stop. It carries no name, so it cannot be silenced and is
// shown without a [-W...] suffix.
SceneDiagnostic stopDiagnostic(const SceneReading& reading, const CheckPass& pass) {
    SceneDiagnostic stop;
    stop.severity = DiagnosticSeverity::error;
    stop.message = reading.stopText.empty()
                       ? formatText("the show would stop with status %d", reading.stopStatus)
                       : reading.stopText;
    const ScriptEvent* row = pass.lastLine.get();
    if (reading.stopStatus == 5 && row != nullptr && row->line == reading.stopLine) {
        stop.line = row->line;
        stop.column = stopColumn(*row, pass.lastLineDots);
        // Equal to the column, so the caret stands alone without a tilde.
        stop.endColumn = stop.column;
        stop.sourceLine = lineText(*row);
    }
    return stop;
}

// The common path of the check functions that take a path; they differ only in the Checker they
// pass in. It reads the script with checkLine as observer, adds the stop or the whole-scene
// checks, and then hands on or returns the warnings. settings, if given, receives the settings as
// read.
SceneCheck runCheck(const char* path, Checker checker, SceneSettings* settings = nullptr) {
    const auto pass = std::make_unique<CheckPass>();
    pass->checker = std::move(checker);
    ScriptObserver observer;
    observer.lineHandler = checkLineHandler;
    observer.context = pass.get();
    observer.byteLimit = kCheckedScriptByteLimit;
    // All checks of single lines happen inside this call, through the handler.
    const SceneReading reading = readSceneObserved(path, observer);
    Checker& found = pass->checker;
    // Marks the reading as over: from here on warn neither filters by the current line nor sends
    // batches.
    found.currentLine = 0;

    SceneCheck result;
    result.stopStatus = reading.stopStatus;
    result.stopLine = reading.stopLine;
    result.stopMessage = reading.stopMessage;
    result.limitReached = reading.limitReached;
    if (reading.stopStatus != 0) result.stop = stopDiagnostic(reading, *pass);
    // Returns before the scene is touched, so the caller's settings stay as they were and the
    // result holds the stop but no warnings.
    if (reading.stopStatus == 6) return result;
    if (settings != nullptr) *settings = reading.scene->settings;

    // A stop leaves the scene unfinished: what follows it would never be read.
    if (reading.stopStatus == 0) checkWholeScene(found, pass->facts, *reading.scene);
    if (reading.limitReached) {
        found.warn("script-size", nullptr, 0,
                   formatText("only the first %lld bytes of the script are checked, as many as "
                              "--watch reads",
                              static_cast<long long>(kCheckedScriptByteLimit)));
    }
    if (found.dropped > 0) {
        found.heldLimit = 0;
        found.held.push_back(
            SceneDiagnostic{0, 0,
                            formatText("%zu more warning%s found and not kept", found.dropped,
                                       found.dropped == 1 ? "" : "s"),
                            "", 0, "", "", DiagnosticSeverity::warning});
    }
    // With a sink the warnings have gone out and result.warnings stays empty; only the count tells
    // how many there were.
    if (found.sink.take != nullptr) {
        found.handOn();
    } else {
        std::stable_sort(
            found.held.begin(), found.held.end(),
            [](const SceneDiagnostic& a, const SceneDiagnostic& b) { return a.line < b.line; });
        result.warnings = std::move(found.held);
    }
    result.warningCount = found.count;
    return result;
}

}  // namespace

// Has to list every name passed to warn; a new kind of warning needs its name added here. The list
// is built at the first call and lives on, so the reference stays valid.
const std::vector<std::string>& warningNames() {
    static const std::vector<std::string> names = {
        "colour-range",  "comment",       "duration",     "empty-ramp",  "field",
        "long-line",     "morph-periods", "near-command", "h-axis",      "object-count",
        "object-number", "offscreen",     "palette",      "picture",     "picture-columns",
        "picture-order", "picture-rows",  "render-mode",  "script-size", "skew",
        "wind"};
    return names;
}

void silenceWarnings(const std::vector<std::string>& names) {
    // Replaces the earlier list instead of adding to it, so an empty list turns every warning back
    // on. It affects only warnings made afterwards.
    silenced = names;
}

SceneCheck checkScene(const char* path) {
    Checker checker;
    // Bounds the memory for a script with very many faults; what goes beyond the limit is summed
    // up in one closing line.
    checker.heldLimit = kKeptWarnings;
    return runCheck(path, std::move(checker));
}

SceneCheck checkSceneStreaming(const char* path, DiagnosticSink sink) {
    // No limit is set, as the warnings leave in batches and do not pile up.
    Checker checker;
    checker.sink = sink;
    return runCheck(path, std::move(checker));
}

// The counterpart of checkNextLine, which gives the warnings about the line just read. This one
// keeps the rest: those that name an earlier line and those about the whole scene. The settings
// come along from the same reading.
SceneCheckForLines checkSceneLateWarnings(const char* path) {
    Checker checker;
    checker.lateOnly = true;
    checker.heldLimit = kKeptWarnings;
    SceneCheckForLines result;
    result.check = runCheck(path, std::move(checker), &result.settings);
    return result;
}

// Defined here, where CheckPass is a complete type, as delete needs that to run its destructor.
void LineByLineCheckEnd::operator()(CheckPass* pass) const {
    delete pass;
}

// The new pass has no sink and no limit; checkNextLine empties its warnings after each line.
LineByLineCheck startLineByLineCheck() {
    return LineByLineCheck(new CheckPass);
}

// Checks the next line of a script with the state left by the lines before it, so the same pass
// must be fed in reading order. The whole-scene checks do not run here.
std::vector<SceneDiagnostic> checkNextLine(CheckPass& pass,
                                           const std::vector<ScriptEvent>& lineEvents) {
    std::vector<SceneDiagnostic> own;
    for (const ObservedLine& line : groupByLine(lineEvents)) {
        checkLine(pass, line);
        for (SceneDiagnostic& diagnostic : pass.checker.held) {
            // Warnings that point back at an earlier line, such as a picture cut short, are not
            // returned; they are cleared with the rest so that they cannot turn up at a later
            // line.
            if (diagnostic.line == line.read->line) own.push_back(std::move(diagnostic));
        }
        pass.checker.held.clear();
    }
    return own;
}
