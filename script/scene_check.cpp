// The checker interprets one observed reading: the reader's own events say which lines
// were read as what, which fields gave which values and what they set; nothing here reads
// the script a second time.
#include "script/scene_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "motion/motion.h"
#include "script/scene_lines.h"
#include "script/scene_reading.h"

namespace {

constexpr int kPictureRows = 25;
constexpr int kSkewUnitsPerOne = 10;
constexpr int kWindLimit = 639;  // two screen rows: the farthest the smoke step may sample
constexpr int kAngleSteps = 256;
// Serves as both the largest colour and the mask of the low 6 bits, so it has to stay one less
// than a power of two.
constexpr int kColourLimit = 63;
// These four bounds only pick the sides that checkOffScreen names; whether a dot is clipped comes
// from toScreen. The message texts there spell out 10, 308, 6 and 194 as well and must change
// along with them.
constexpr int kFirstDrawnColumn = 10;
constexpr int kLastDrawnColumn = 308;
constexpr int kFirstDrawnRow = 6;
constexpr int kLastDrawnRow = 194;

// The values go through C varargs: each must match its conversion in the pattern, and a
// std::string has to be passed as c_str(). A text longer than 511 characters is cut.
std::string format(const char* pattern, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

// A line written the way a command is: its letters, then a number where it belongs.
bool looksLikeCommand(const std::string& text) {
    // Reads past the end give a zero byte, which is neither blank, digit nor letter, so short
    // lines fail the tests below without a length check.
    const auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto numberAt = [&](std::size_t i) { return isDigit(at(i)) || at(i) == '-'; };
    const char c0 = at(0);
    const char c1 = at(1);
    switch (c0) {
        case 'i':
        case 's':
            return (c1 == 'r' || c1 == 'y' || c1 == 'p') && isBlank(at(2)) && numberAt(3);
        case 'h':
            return (c1 == 'x' || c1 == 'y') && isBlank(at(2)) && numberAt(3);
        case 'o':
            // Object numbers and counts have no sign here, so 'o' lines want a digit where the
            // other commands also take a minus.
            return (c1 == 's' || c1 == 'l' || c1 == 'd') && isBlank(at(2)) && isDigit(at(3));
        case 'w':
        case 'z':
        case 'm':
            return isBlank(c1) && numberAt(2);
        case 't':
            return c1 == 's' && (at(2) == 'x' || at(2) == 'y') && isBlank(at(3)) && numberAt(4);
        case 'p':
            // A p line has its first number directly after the letter, with no blank between:
            // "p001" passes, "p 001" does not.
            return isDigit(c1) || c1 == '-';
        default:
            return false;
    }
}

// A comment: a line starting with '#', ';' or "//", or a line of words.
bool looksLikeComment(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    if (text[first] == '#' || text[first] == ';' || text.compare(first, 2, "//") == 0) {
        return true;
    }
    int words = 0;
    int run = 0;
    // A run of three or more letters counts as a word, and the added blank closes a run that ends
    // the line. "this is a test" has two such words, "this" and "test", and is a comment; a
    // picture row of dots and blanks has none.
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            ++run;
        } else {
            if (run >= 3) ++words;
            run = 0;
        }
    }
    return words >= 2;
}

// A line that is nearly a command: what the author most likely meant and why the show
// does not take it; empty when it does not look like one.
std::string nearCommand(const std::string& text) {
    // Tries three mistakes in turn: blanks before the command, capitals, and a wrong letter after
    // a known first one. It is meant for lines that did nothing when read, because the last test
    // does not rule out valid commands: "ir 005" would match it too.
    if (text.empty()) return {};
    const std::size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && first > 0 && looksLikeCommand(text.substr(first))) {
        return "leading blanks: a command starts in column 1, so this line is ignored as a "
               "comment";
    }
    if (std::isupper(static_cast<unsigned char>(text[0]))) {
        std::string lower = text;
        // Only the command word is lowered, up to the first blank, so the rest of the line appears
        // in the message as typed: "TSX 010" becomes "tsx 010".
        for (std::size_t i = 0; i < lower.size() && !isBlank(lower[i]); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
        }
        if (looksLikeCommand(lower)) {
            return "commands are lower case: this line is ignored as a comment; did you mean '" +
                   lower + "'?";
        }
        // A capital that starts something other than a command is taken as prose and gets no hint.
        return {};
    }
    const auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    // Shaped like a command: a short word of letters, then a blank, a digit or the end.
    const auto shaped = [&](std::size_t letters) {
        // With two letters asked for, "ix 10" matches, while "ice 10" does not, since a third
        // letter stands where a blank, a digit or the end is wanted.
        for (std::size_t i = 0; i < letters; ++i) {
            if (!isLower(at(i))) return false;
        }
        const char next = at(letters);
        return next == '\0' || isBlank(next) || isDigit(next);
    };
    switch (text[0]) {
        case 'i':
        case 's':
            if (shaped(2)) {
                return format("'%c%c' is not a command (%cr, %cy or %cp): this line is ignored",
                              text[0], text[1], text[0], text[0], text[0]);
            }
            break;
        case 'o':
            if (shaped(2)) {
                return format("'o%c' is not a command (os, ol or od): this line is ignored",
                              text[1]);
            }
            break;
        case 't':
            // Both lengths are tried so that "tsz 10", with a wrong last letter, and "ts 10", with
            // the last letter left out, are caught.
            if (shaped(3) || shaped(2)) {
                return "not a command (tsx or tsy): this line is ignored";
            }
            break;
        case 'm':
            // An m at the end of the line, before a blank or before a digit gets this message; a
            // longer word such as "move" does not.
            if (shaped(1) || (isBlank(at(1)) && at(2) != '1' && at(2) != '2')) {
                return "an m line needs 1 (DOT) or 2 (POLYGONS) in column 3: this line is "
                       "ignored";
            }
            break;
        default:
            break;
    }
    return {};
}

// Collects warnings in the order the checks find them; checkScene(path) sorts them by line at the
// end.
struct Checker {
    const SceneReading& reading;
    std::vector<SceneDiagnostic> warnings;

    // Columns come in counted from 0 and are stored counted from 1. A null read makes a warning
    // about the script as a whole: its line, column and source text keep their defaults.
    void warn(const ScriptEvent* read, int column, std::string message) {
        SceneDiagnostic diagnostic;
        if (read != nullptr) {
            diagnostic.line = read->line;
            diagnostic.column = column + 1;
            diagnostic.sourceLine = lineText(*read);
        }
        diagnostic.message = std::move(message);
        warnings.push_back(std::move(diagnostic));
    }
};

// The line rewritten with every numeric field in full, from the numbers as the author
// typed them; empty when the typed numbers do not fit the fields.
std::string suggestedLine(const ScriptEvent& read, const std::vector<const ScriptEvent*>& fields,
                          bool angle) {
    // Splits the line into blank-separated tokens, one per field, and sets each at its field's
    // column with leading zeros. If a field stands at column 3 with width 3, "ir 5" becomes "ir
    // 005" and "ir -5" becomes "ir 251". Any doubt about a token gives up the whole suggestion,
    // since a half-corrected line would mislead.
    const std::string text = lineText(read);
    std::size_t word = 0;
    while (word < text.size() && isLower(text[word])) ++word;
    if (word == 0 || fields.empty()) return {};
    std::vector<std::string> tokens;
    std::size_t i = word;
    std::size_t restStart = text.size();
    while (i < text.size()) {
        while (i < text.size() && (isBlank(text[i]) || text[i] == '\0')) ++i;
        if (i >= text.size()) break;
        // All fields have their token; whatever follows is kept as typed and goes back on at the
        // end.
        if (tokens.size() == fields.size()) {
            restStart = i;
            break;
        }
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]) && text[end] != '\0') ++end;
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    // With fewer numbers than fields it is unclear which one is missing, so nothing is suggested.
    if (tokens.size() != fields.size()) return {};
    // The letters end where the first field starts, at the latest; a gap between them is filled
    // with blanks in the loop below.
    std::string line = text.substr(0, std::min<std::size_t>(word, fields[0]->column));
    if (static_cast<int>(line.size()) > fields[0]->column) return {};
    for (std::size_t f = 0; f < fields.size(); ++f) {
        std::string token = tokens[f];
        const int width = fields[f]->width;
        long number = 0;
        const bool negative = !token.empty() && token[0] == '-';
        if (negative) token.erase(0, 1);
        // Five digits at most keep the number well inside a long; a lone minus, now an empty
        // token, is turned down as well.
        if (token.empty() || token.size() > 5) return {};
        for (char c : token) {
            if (!isDigit(c)) return {};
            number = number * 10 + (c - '0');
        }
        // A backward turn is the same angle counted forward: 256 units make a turn.
        if (negative) {
            // Only angles have a forward equivalent: -5 becomes 251, and the outer remainder turns
            // -0 into 0 rather than 256. Other negative numbers, and turns beyond -255, get no
            // suggestion.
            if (!angle || number > 255) return {};
            number = (256 - number % 256) % 256;
        }
        std::string digits = std::to_string(number);
        // A number wider than its field cannot be written there, and cutting digits would change
        // it.
        if (static_cast<int>(digits.size()) > width) return {};
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
        // The digits written so far must not reach into this field, or padding would need a
        // negative count.
        if (static_cast<int>(line.size()) > fields[f]->column) return {};
        line.append(static_cast<std::size_t>(fields[f]->column) - line.size(), ' ');
        line += digits;
    }
    if (restStart < text.size()) line += " " + text.substr(restStart);
    return line;
}

// Warns about each field of a command that holds something other than digits, and quotes the value
// the reader made of it. Later checks test fieldIsDigits again so as not to complain a second time
// about such a field.
void checkFields(Checker& checker, const ObservedLine& line) {
    const ScriptEvent& read = *line.read;
    const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
    // Lines starting with i or s carry angles, for which suggestedLine may turn a negative number
    // into a forward one.
    const bool angle = read.bytes[0] == 'i' || read.bytes[0] == 's';
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const ScriptEvent& field = *fields[f];
        if (fieldIsDigits(read, field.column, field.width)) continue;
        // Turns a column counted from 0 into an inclusive range counted from 1: column 3 with
        // width 3 is shown as "columns 4-6".
        std::string where = field.width == 1 ? format("column %d holds", field.column + 1)
                                             : format("columns %d-%d hold", field.column + 1,
                                                      field.column + field.width);
        std::string message =
            fieldMeaning(read, static_cast<int>(f)) + " reads " + std::to_string(field.value) +
            ": " + where + " \"" + escapedBytes(read, field.column, field.width) + "\", not " +
            (field.width == 1 ? std::string("a digit") : std::to_string(field.width) + " digits");
        // For a field at column 3 with width 3, a line of length 4 ends inside the field, while
        // one of length 3 ends before it.
        if (field.column + field.width > read.length) {
            message += field.column >= read.length ? " (the field lies past the end of the line)"
                                                   : " (the line ends inside the field)";
        }
        // The suggestion covers the whole line, so two bad fields on one line show the same one.
        const std::string suggestion = suggestedLine(read, fields, angle);
        if (!suggestion.empty()) message += "; did you mean '" + suggestion + "'?";
        checker.warn(&read, field.column, message);
    }
}

// What the last line that set a value said, for the checks of the scene as a whole.
struct Setter {
    // Null means that no line set the value, which the scene checks tell apart from a line that
    // set it to 0.
    const ScriptEvent* read = nullptr;
    std::int32_t value = 0;
    int column = 0;
};

// The entries a p line really fills, already limited to 0..255; checkRamp leaves out ramps that
// write nothing.
struct Ramp {
    const ScriptEvent* read = nullptr;
    int first = 0;
    int last = 0;
};

// What the od lines gave one object slot. A null odLine means that no picture was started for it;
// a later od line for the same object replaces the earlier one.
struct PictureInfo {
    const ScriptEvent* odLine = nullptr;
    int dots = 0;
};

// Gathered line by line while the events are walked, then judged as a whole by the scene checks.
// Settings overwrite one another, so the last line wins, whereas ramps are all kept in script
// order because a later one may cover only part of an earlier one.
struct SceneFacts {
    Setter objectCount, xSkew, ySkew, wind, periods, mode;
    Setter duration[kObjectSlots];
    PictureInfo picture[kObjectSlots];
    std::vector<Ramp> ramps;
    const ScriptEvent* firstLine = nullptr;
};

void noteSetting(SceneFacts& facts, const ObservedLine& line, const ScriptEvent& event,
                 Checker& checker) {
    // A line with fewer fields than expected falls back to column 0, so a warning points at the
    // start of the line.
    const auto fieldColumn = [&line](std::size_t index) {
        const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
        return index < fields.size() ? fields[index]->column : 0;
    };
    const Setter setter{line.read, event.value, fieldColumn(0)};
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
                // An object's duration is the second field of its line; the first is the object
                // number, which is why the other settings point at field 0 and this one at field
                // 1.
                facts.duration[event.object - 1] = Setter{line.read, event.value, fieldColumn(1)};
            } else {
                checker.warn(line.read, fieldColumn(0),
                             format("object number %d is outside 1..9: this line changes nothing",
                                    event.object));
            }
            break;
        case ScriptSetting::screenOffsetsShown:
            checker.warn(line.read, 1,
                         "an h line needs x or y in column 2: this line changes nothing (it "
                         "prints the screen offsets)");
            break;
        default:
            break;
    }
}

void checkRamp(Checker& checker, SceneFacts& facts, const ObservedLine& line) {
    const std::vector<const ScriptEvent*> fields = eventsOf(line, ScriptEventKind::field);
    const std::vector<const ScriptEvent*> ramps = eventsOf(line, ScriptEventKind::paletteRamp);
    // A full ramp reads eight fields: the first and last entry, then a start and an end for each
    // of red, green and blue.
    if (ramps.empty() || fields.size() < 8) return;
    // In a paletteRamp event, column carries the first entry of the ramp and value the last one;
    // neither is a position in the line here.
    const int first = ramps[0]->column;
    const int last = ramps[0]->value;
    const ScriptEvent& read = *line.read;
    const bool entriesAreDigits = fieldIsDigits(read, fields[0]->column, fields[0]->width) &&
                                  fieldIsDigits(read, fields[1]->column, fields[1]->width);
    if (last < first) {
        // When an entry field is not made of digits, checkFields has already reported it, and the
        // backward range is just its consequence.
        if (entriesAreDigits) {
            checker.warn(&read, fields[1]->column,
                         format("this ramp writes nothing: its last entry %d is below its first "
                                "entry %d",
                                last, first));
        }
    } else if (last < 0 || first >= kPaletteEntries) {
        checker.warn(
            &read, fields[0]->column,
            format("this ramp writes nothing: entries %d..%d lie outside 0..255", first, last));
    } else {
        // Entries outside the palette are skipped when the ramp is applied, so 250..300 is noted
        // as 250..255.
        facts.ramps.push_back(Ramp{&read, std::max(first, 0), std::min(last, 255)});
    }
    // Fields 0 and 1 are the entries; 2 to 7 are the colours.
    for (std::size_t f = 2; f < 8; ++f) {
        const ScriptEvent& field = *fields[f];
        if (!fieldIsDigits(read, field.column, field.width)) continue;
        if (field.value > kColourLimit) {
            // The kept value comes from masking: 70 leaves 6, and 64 leaves 0.
            checker.warn(&read, field.column,
                         format("colour %d is above 63: the screen keeps its low 6 bits, %d",
                                field.value, field.value & kColourLimit));
        }
    }
}

// The picture whose rows are being walked. One flag serves both column warnings, so a picture
// shifted sideways is reported once and not for each of its rows.
struct PictureReading {
    int object = 0;
    const ScriptEvent* odLine = nullptr;
    int rows = 0;
    bool marginDotWarned = false;
};

// A picture passed over because the mode was not DOT; linesLeft counts down the lines that may
// still be its rows.
struct SkippedPicture {
    int object = 0;
    int linesLeft = 0;
};

void checkPictureRow(Checker& checker, PictureReading& picture, const ObservedLine& line) {
    const std::string text = lineText(*line.read);
    ++picture.rows;
    // The event counts rows from 0, the messages from 1.
    const int row = line.read->value + 1;
    // A command is tested for before a comment, and a row gets at most one of these warnings.
    // Either kind suggests that the picture is short and has swallowed the lines after it.
    if (looksLikeCommand(text)) {
        checker.warn(line.read, 0,
                     format("this line looks like a command but is read as row %d of object "
                            "%d's picture: a picture takes the 25 lines after its od line, and "
                            "this one has fewer rows",
                            row, picture.object));
    } else if (looksLikeComment(text)) {
        checker.warn(line.read, 0,
                     format("this line looks like a comment but is read as row %d of object "
                            "%d's picture: a picture takes the 25 lines after its od line, and "
                            "this one has fewer rows",
                            row, picture.object));
    } else if (!picture.marginDotWarned && !text.empty() && text[0] == '.') {
        picture.marginDotWarned = true;
        checker.warn(line.read, 0,
                     "a full stop in column 1 is not a dot: column 1 of a picture row is its "
                     "margin, and the picture's 25 columns are columns 2 to 26");
    } else if (!picture.marginDotWarned && text.find('.', 26) != std::string::npos) {
        picture.marginDotWarned = true;
        checker.warn(line.read, 26,
                     "full stops after column 26 are not dots: a picture has 25 columns, "
                     "columns 2 to 26 of its rows");
    }
}

// Every angle triple the show reaches, as it steps all three angles together: the angles
// repeat after at most 256 frames.
std::vector<SceneSettings> reachedAngles(const SceneSettings& settings) {
    // Each angle returns to its start after a number of steps that divides 256, so all three
    // together do so within 256 frames. An increment of 64 on one angle alone gives 4 steps, and
    // no rotation gives 1. The angles are stepped before the first entry is stored, so the list
    // starts with the turned scene, not the starting one.
    std::vector<SceneSettings> steps;
    SceneSettings turned = settings;
    for (int frame = 0; frame < kAngleSteps; ++frame) {
        // The mask also brings a backward turn into 0..255: 3 with an increment of -5 gives -2,
        // which becomes 254.
        turned.pitch = static_cast<std::int16_t>((turned.pitch + turned.pitchIncrement) & 255);
        turned.yaw = static_cast<std::int16_t>((turned.yaw + turned.yawIncrement) & 255);
        turned.roll = static_cast<std::int16_t>((turned.roll + turned.rollIncrement) & 255);
        // Compared with the first stored step, since coming back to it means that the rest would
        // repeat.
        if (!steps.empty() && turned.pitch == steps[0].pitch && turned.yaw == steps[0].yaw &&
            turned.roll == steps[0].roll) {
            break;
        }
        steps.push_back(turned);
    }
    return steps;
}

// Projects each dot at each reachable angle through the show's own projectPoint and toScreen, so
// the verdict follows their arithmetic instead of a second copy of it. One object gives at most
// one warning, which sums up all its angles.
void checkOffScreen(Checker& checker, const SceneFacts& facts, const Scene& scene, int slots) {
    const std::vector<SceneSettings> steps = reachedAngles(scene.settings);
    for (int slot = 0; slot < slots; ++slot) {
        const SceneObject& object = scene.objects.slot[slot];
        const int dots = std::clamp<int>(object.dotCount, 0, kSlotCapacity);
        // An object without dots or without an od line has nothing to place; those cases are
        // reported in checkScene.
        if (dots == 0 || facts.picture[slot].odLine == nullptr) continue;
        // Starting far outside any screen position lets the first dot set all four extremes.
        int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
        int stepsClipped = 0;
        for (const SceneSettings& step : steps) {
            // A copy of the settings and a fresh state for each angle, so that whatever the motion
            // calls change in them cannot carry over to the next one.
            SceneSettings turned = step;
            ShowState state;
            const Wobble wobble = frameWobble(turned);
            bool clipped = false;
            for (int i = 0; i < dots; ++i) {
                const ProjectedPoint projected =
                    projectPoint(turned, state, object.x[i], object.y[i], object.z[i]);
                // With a list of its own, each dot lands at index 0, and a count still at 0 marks
                // it as clipped. The coordinates are read in both cases, so toScreen has to store
                // them even for a dot that it does not count.
                PointList list;
                toScreen(projected, turned, wobble, list);
                const int x = list.screenX[0];
                const int y = list.screenY[0];
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                if (list.count == 0) clipped = true;
            }
            // Counts angles, not dots: one clipped dot or twenty at the same angle add 1.
            if (clipped) ++stepsClipped;
        }
        if (stepsClipped == 0) continue;
        std::string sides;
        const auto side = [&sides](const char* name) {
            if (!sides.empty()) sides += ", ";
            sides += name;
        };
        // The bounds themselves are still drawn, so a y of 6 names no side and a y of 5 names the
        // top.
        if (minY < kFirstDrawnRow)
            side(format("the top (y down to %d, drawn from 6)", minY).c_str());
        if (maxY > kLastDrawnRow)
            side(format("the bottom (y up to %d, drawn to 194)", maxY).c_str());
        if (minX < kFirstDrawnColumn)
            side(format("the left (x down to %d, drawn from 10)", minX).c_str());
        if (maxX > kLastDrawnColumn)
            side(format("the right (x up to %d, drawn to 308)", maxX).c_str());
        // The number of steps is the length of the rotation's cycle, so a scene that does not turn
        // can only be clipped "at every angle".
        const std::string when = stepsClipped == static_cast<int>(steps.size())
                                     ? std::string("at every angle")
                                     : format("at %d of the %d angles the rotation reaches",
                                              stepsClipped, static_cast<int>(steps.size()));
        checker.warn(facts.picture[slot].odLine, 0,
                     format("dots of object %d fall off the screen %s, past %s: move it with "
                            "hx/hy or shrink it with tsx/tsy",
                            slot + 1, when.c_str(), sides.c_str()));
    }
}

// The colour an entry reaches the screen with: the low 6 bits of its low byte.
int shown(std::int16_t value) {
    // A stored 64 gives 0 and therefore counts as black in the palette checks.
    return value & kColourLimit;
}

const Ramp* lastRampCovering(const SceneFacts& facts, int entry) {
    // Searched from the last ramp back, because a later p line overwrites the entries of an
    // earlier one. The pointer refers into facts.ramps and holds only while that vector does not
    // grow.
    for (auto ramp = facts.ramps.rbegin(); ramp != facts.ramps.rend(); ++ramp) {
        if (ramp->first <= entry && entry <= ramp->last) return &*ramp;
    }
    return nullptr;
}

// Judges the finished palette, not single lines, and points at the ramp that last wrote the entry.
// An entry that no ramp covers gives a warning without a line.
void checkPalette(Checker& checker, const SceneFacts& facts, const Palette& palette) {
    // The fade leaves averages of 0, 1 and 2 as they are, so old smoke rests in these entries and
    // their colour stays on the screen.
    for (int entry = 0; entry <= 2; ++entry) {
        const int r = shown(palette.red[entry]);
        const int g = shown(palette.green[entry]);
        const int b = shown(palette.blue[entry]);
        if (r == 0 && g == 0 && b == 0) continue;
        const Ramp* ramp = lastRampCovering(facts, entry);
        checker.warn(ramp == nullptr ? nullptr : ramp->read, 0,
                     format("palette entry %d is %d,%d,%d, not black: the smoke fades only down "
                            "to entries 0..2, so the screen keeps a glow that never goes",
                            entry, r, g, b));
        // One warning is enough for the three entries, since they share the same cause and the
        // same effect.
        break;
    }
    // plotDots stamps dots with colour 255, so this entry decides whether a fresh dot can be seen.
    if (shown(palette.red[255]) == 0 && shown(palette.green[255]) == 0 &&
        shown(palette.blue[255]) == 0) {
        const Ramp* ramp = lastRampCovering(facts, 255);
        checker.warn(ramp == nullptr ? nullptr : ramp->read, 0,
                     ramp == nullptr ? "no p line sets palette entry 255, the colour of fresh "
                                       "dots: it stays black and the dots are invisible"
                                     : "palette entry 255, the colour of fresh dots, is black: "
                                       "the dots are invisible");
    }
}

// Checks what no single line can show: values never set, and values that do not fit together. It
// compares facts, which remembers the responsible lines, with the values the scene ended up with,
// and needs a script that was read to its end.
void checkScene(Checker& checker, const SceneFacts& facts, const Scene& scene) {
    const SceneSettings& settings = scene.settings;
    const bool dotMode = settings.renderMode == RenderMode::dot;
    if (facts.mode.read == nullptr) {
        checker.warn(nullptr, 0,
                     "no 'm 1' line: the render mode stays none, nothing is drawn and no "
                     "picture is read");
    } else if (!dotMode) {
        checker.warn(facts.mode.read, 2,
                     "the render mode is POLYGONS: nothing is drawn (only 'm 1', DOT, draws "
                     "dots)");
    }
    const int count = settings.objectCount;
    if (facts.objectCount.read == nullptr) {
        checker.warn(nullptr, 0,
                     "no os line: the object count stays 0, and only object 1 is shown");
    } else if (count < 1 || count > kObjectSlots) {
        checker.warn(facts.objectCount.read, facts.objectCount.column,
                     format("object count %d is outside 1..9: the show uses %d", count,
                            std::clamp(count, 1, kObjectSlots)));
    }
    // The show has at least one object, so a count of 0, set or left, still has object 1 checked
    // below.
    const int slots = std::clamp(count, 1, kObjectSlots);
    for (int slot = 0; slot < kObjectSlots; ++slot) {
        const bool inShow = slot < slots;
        const PictureInfo& picture = facts.picture[slot];
        const Setter& duration = facts.duration[slot];
        if (!inShow) {
            // Without an os line the missing count has been reported already, and repeating it for
            // each unused picture would only add noise.
            if (picture.odLine != nullptr && picture.dots > 0 && facts.objectCount.read) {
                checker.warn(picture.odLine, 3,
                             format("object %d has a picture but never shows: the object "
                                    "count is %d",
                                    slot + 1, count));
            }
            continue;
        }
        const ScriptEvent* countLine = facts.objectCount.read;
        // Asked in DOT mode only, because in another mode pictures are not read and the mode
        // warning above already explains it.
        if (dotMode && picture.odLine == nullptr) {
            // Points at the os line that brings the object into the show; without one, the warning
            // belongs to the script as a whole.
            checker.warn(countLine, countLine ? 3 : 0,
                         format("object %d takes part in the show but has no picture (no "
                                "od %d line read in DOT mode)",
                                slot + 1, slot + 1));
        } else if (dotMode && picture.dots == 0) {
            checker.warn(picture.odLine, 3,
                         format("the picture of object %d has no dots: nothing is drawn while "
                                "it is shown",
                                slot + 1));
        }
        if (duration.read == nullptr) {
            checker.warn(countLine, countLine ? 3 : 0,
                         format("object %d takes part in the show but has no duration (no "
                                "ol %d line): it is shown for one frame",
                                slot + 1, slot + 1));
        } else if (duration.value <= 0 && fieldIsDigits(*duration.read, duration.column, 3)) {
            // Reached only when the three characters are digits, so the value here is 0; anything
            // else was reported by checkFields.
            checker.warn(duration.read, duration.column,
                         format("a duration of 0 shows object %d for one frame only", slot + 1));
        }
    }
    if (facts.periods.read != nullptr && settings.morphPeriods == 0) {
        checker.warn(facts.periods.read, facts.periods.column,
                     "morph periods of 0: each morph jumps in one frame");
    }
    // Tests the combined shift, not its parts: X 319 with Y 1 gives 639 and passes, X 0 with Y 2
    // gives 640 and does not.
    if (facts.wind.read != nullptr &&
        (settings.windShift < -kWindLimit || settings.windShift > kWindLimit)) {
        checker.warn(facts.wind.read, facts.wind.column,
                     format("the wind shift X + 320 x Y is %d, outside -639..639: the smoke "
                            "jumps by whole rows and tears",
                            settings.windShift));
    }
    // Pairs each skew's line with its final value so that one loop words both warnings. The third
    // letter of word, x or y, picks the axis named in the text.
    const struct {
        const Setter& setter;
        const char* word;
        std::int16_t value;
    } skews[] = {{facts.xSkew, "tsx", settings.xSkew}, {facts.ySkew, "tsy", settings.ySkew}};
    for (const auto& skew : skews) {
        if (skew.setter.read == nullptr) {
            checker.warn(nullptr, 0,
                         format("no %s line: the %c skew stays 1/10, so the scene is drawn at a "
                                "tenth of its size (%s 10 is full size)",
                                skew.word, skew.word[2] == 'x' ? 'X' : 'Y', skew.word));
        } else if (skew.value == 0) {
            checker.warn(
                skew.setter.read, skew.setter.column,
                format("a %c skew of 0 puts every dot on one %s", skew.word[2] == 'x' ? 'X' : 'Y',
                       skew.word[2] == 'x' ? "column" : "row"));
        }
    }
    checkPalette(checker, facts, scene.palette);
    // Off-screen dots matter only in the mode that draws them.
    if (dotMode) checkOffScreen(checker, facts, scene, slots);
    (void)kSkewUnitsPerOne;
}

}  // namespace

// Reads the script once, walks the recorded lines to warn about each and to fill facts, then
// judges the whole scene if the reading was not stopped. A stop is passed on in the result next to
// the warnings found before it.
SceneCheck checkScene(const char* path) {
    const SceneReading reading = readSceneObserved(path);
    SceneCheck result;
    result.stopStatus = reading.stopStatus;
    result.stopLine = reading.stopLine;
    result.stopMessage = reading.stopMessage;
    // This status returns the stop alone, without looking at any line.
    if (reading.stopStatus == 6) return result;

    Checker checker{reading, {}};
    // Holds pointers to events that are used after the loop below, when the list of grouped lines
    // is gone, so the events must belong to reading, which lives until the end of this function.
    SceneFacts facts;
    std::optional<PictureReading> picture;
    SkippedPicture skipped;
    for (const ObservedLine& line : groupByLine(reading.observer)) {
        if (facts.firstLine == nullptr) facts.firstLine = line.read;
        // Picture rows skip the field and command checks. The row is counted here before the
        // line's own events are handled, so a pictureEnd among them sees the full count.
        if (line.read->kind == ScriptEventKind::pictureRow) {
            if (picture) checkPictureRow(checker, *picture, line);
        } else {
            // Any other line closes the open picture; an od line opens a new one further down,
            // when its events are handled.
            picture.reset();
            const std::string text = lineText(*line.read);
            const bool acted = !line.events.empty();
            // After a picture that was not read, up to 25 lines pass as its rows without field
            // checks or hints, which would otherwise pile up for one mistake. Only a row that
            // changed something is worth a warning.
            if (skipped.linesLeft > 0 && !looksLikeCommand(text)) {
                --skipped.linesLeft;
                if (acted) {
                    checker.warn(line.read, 0,
                                 format("this row of object %d's skipped picture runs as a "
                                        "command",
                                        skipped.object));
                }
                continue;
            }
            // A line that looks like a command ends the skipping early, because the picture may
            // have had fewer rows, and is then checked like any other.
            skipped.linesLeft = 0;
            checkFields(checker, line);
            // A line that caused no event was ignored by the reader, so only here is a hint about
            // a near miss useful.
            if (!acted) {
                const std::string near = nearCommand(text);
                if (!near.empty()) checker.warn(line.read, 0, near);
            }
        }
        for (const ScriptEvent* event : line.events) {
            switch (event->kind) {
                case ScriptEventKind::setting:
                    noteSetting(facts, line, *event, checker);
                    break;
                case ScriptEventKind::paletteRamp:
                    checkRamp(checker, facts, line);
                    break;
                case ScriptEventKind::pictureSkipped:
                    checker.warn(line.read, 0,
                                 format("the picture of object %d is not read: the render mode "
                                        "is not DOT yet ('m 1' must come before the od lines), "
                                        "so its rows are read as commands",
                                        event->object));
                    // Set while handling the od line's events, after the reset above, so the count
                    // applies from the following line.
                    skipped = SkippedPicture{event->object, kPictureRows};
                    break;
                case ScriptEventKind::pictureStart:
                    picture = PictureReading{event->object, line.read, 0, false};
                    if (event->object >= 1 && event->object <= kObjectSlots) {
                        facts.picture[event->object - 1].odLine = line.read;
                    } else {
                        // The slot array has no place for this object, so facts stay untouched;
                        // picture itself is still set, and its rows are checked as usual.
                        checker.warn(line.read, 3,
                                     format("object number %d is outside 1..9: the picture is "
                                            "read but stored nowhere (a dot in it stops the show)",
                                            event->object));
                    }
                    break;
                case ScriptEventKind::pictureEnd:
                    if (event->object >= 1 && event->object <= kObjectSlots) {
                        facts.picture[event->object - 1].dots = event->value;
                    }
                    // The reader leaves a picture early only when no line is left, so a short
                    // count means the end of the script.
                    if (picture && picture->rows < kPictureRows) {
                        checker.warn(picture->odLine, 0,
                                     format("the script ends after %d of the 25 rows of object "
                                            "%d's picture",
                                            picture->rows, picture->object));
                    }
                    break;
                default:
                    break;
            }
        }
    }
    // A stop leaves the scene unfinished: what follows it would never be read.
    if (reading.stopStatus == 0) checkScene(checker, facts, *reading.scene);
    // Scene checks run last but point back at earlier lines, so the warnings are put in script
    // order here. Being stable, the sort keeps those of one line in the order they were found.
    std::stable_sort(
        checker.warnings.begin(), checker.warnings.end(),
        [](const SceneDiagnostic& a, const SceneDiagnostic& b) { return a.line < b.line; });
    result.warnings = std::move(checker.warnings);
    return result;
}

std::string formatDiagnostic(const char* path, const SceneDiagnostic& diagnostic) {
    const std::string file = path == nullptr ? "script" : path;
    // A warning about the script as a whole has no position, so it ends after the message, without
    // a source line and caret.
    if (diagnostic.line <= 0) return file + ": warning: " + diagnostic.message + "\n";
    std::string text = file + ":" + std::to_string(diagnostic.line) + ":" +
                       std::to_string(diagnostic.column) + ": warning: " + diagnostic.message +
                       "\n";
    std::string source;
    // Zero bytes become blanks, one for one, so the printed line keeps its columns and the caret
    // below still fits.
    for (char c : diagnostic.sourceLine) source += c == '\0' ? ' ' : c;
    text += source + "\n";
    // The caret keeps the line's tabs, so that it stands under the field in any editor.
    std::string caret;
    // A column of 5 puts four characters before the caret. A field past the end of the line is
    // padded with blanks, so the caret then stands beyond the text.
    for (int i = 0; i + 1 < diagnostic.column; ++i) {
        const bool tab = static_cast<std::size_t>(i) < source.size() && source[i] == '\t';
        caret += tab ? '\t' : ' ';
    }
    text += caret + "^\n";
    return text;
}
