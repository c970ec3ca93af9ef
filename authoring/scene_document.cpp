// The document is written into the process's scratch file and read from there by the
// show's own reader, observed, exactly as --check and --explain read a file: every answer
// comes from the same reading, and only the places are translated back to the text.
#include "authoring/scene_document.h"

#include <algorithm>
#include <array>

#include "authoring/picture_drawing.h"
#include "authoring/scene_explain.h"
#include "authoring/scene_lines.h"
#include "authoring/scene_reading.h"
#include "platform/platform.h"

namespace {

// Answers an editor's questions about a script held as text: its diagnostics, what the character
// at a place means, which lines take a command, fixes and an outline. Each entry point first cuts
// the text with readPart. The same part goes to the scratch file for the reader and to
// mapScriptReads, so a script line n from the reader is map.reads[n - 1]. placeOfColumn and
// scriptColumnAt convert between the two numberings: the reader's lines and columns count from 1,
// the text's lines and byte offsets from 0. Finer answers come from LineVisitor types that collect
// events during a reading.
constexpr char kCtrlZ = 0x1a;
// The most characters one read takes, its line feed included. A longer text line is split into
// several reads, each with a script line number of its own.
constexpr int kReadCharacters = kLineBufferSize - 1;

// The part of the text that is read: all of it, or its first kDocumentByteLimit bytes up to
// the end of a line.
std::string_view readPart(const std::string& text, bool* shortened = nullptr) {
    // The result is a view into the caller's string, which must outlive it. The search starts at
    // the limit's last byte, so a line feed found there still fits; a first line longer than the
    // limit is cut in the middle.
    if (shortened != nullptr) *shortened = text.size() > kDocumentByteLimit;
    if (text.size() <= kDocumentByteLimit) return text;
    const std::size_t lineEnd = text.rfind('\n', kDocumentByteLimit - 1);
    return std::string_view(text).substr(
        0, lineEnd == std::string::npos ? kDocumentByteLimit : lineEnd + 1);
}

// The scratch file's path holding the read part of the text; nullptr with error.
const char* scratchCopy(std::string_view part, std::string& error) {
    // The process has one scratch file, so finish with a path before the next call replaces the
    // contents.
    return platformWriteScratchFile(std::string(part), error);
}

// A reading of the document with a handler for each line's events.
struct LineVisitor {
    // The events reach a visitor as pointers during the reading; the visitors here copy out the
    // values they keep.
    virtual ~LineVisitor() = default;
    virtual void visit(const ObservedLine& line) = 0;
};

// The observer's callback. The context must have been stored as a LineVisitor pointer, as
// readDocument does: the cast from void* adjusts nothing, so another pointer type would be
// misread.
void visitLines(void* context, const std::vector<ScriptEvent>& events) {
    auto* visitor = static_cast<LineVisitor*>(context);
    for (const ObservedLine& line : groupByLine(events)) visitor->visit(line);
}

// False means only that the scratch file could not be written. A show that stops early still gives
// true, and the visitor has then seen just the lines before the end.
bool readDocument(std::string_view part, LineVisitor& visitor) {
    std::string error;
    const char* path = scratchCopy(part, error);
    if (path == nullptr) return false;
    ScriptObserver observer;
    observer.lineHandler = visitLines;
    observer.context = &visitor;
    observer.byteLimit = kCheckedScriptByteLimit;
    readSceneObserved(path, observer);
    return true;
}

// The end of a text's line: its line feed, or the text's end; a carriage return before the
// line feed is part of the line ending.
std::size_t lineEnd(std::string_view text, std::size_t lineBegin) {
    // For "ir 002\r\n" this gives 6, the byte of the carriage return. Only one carriage return is
    // taken off, and an empty line ends where it begins.
    std::size_t end = text.find('\n', lineBegin);
    if (end == std::string_view::npos) end = text.size();
    if (end > lineBegin && text[end - 1] == '\r') --end;
    return end;
}

// The offset counts from the start of the text line and not of the read, which matters for the
// second and later reads of a long line.
DocumentPlace placeOfByte(const ScriptReadMap::Read& read, std::size_t byte) {
    return DocumentPlace{read.line, static_cast<int>(byte - read.lineBegin)};
}

// Where a text's line begins (the text's end for a line past its last).
std::size_t lineBeginOf(std::string_view text, int line) {
    // Lines count from 0. The start of an empty last line is also the text's size, so the result
    // alone does not tell such a line from one further down.
    std::size_t begin = 0;
    for (int n = 0; n < line; ++n) {
        const std::size_t feed = text.find('\n', begin);
        if (feed == std::string_view::npos) return text.size();
        begin = feed + 1;
    }
    return begin;
}

// Takes the leading spaces off each line and ends each with a line feed, also a last one that had
// none, so that callers can append further lines.
std::string trimmedWords(const std::string& words) {
    std::string text;
    std::size_t begin = 0;
    while (begin < words.size()) {
        std::size_t end = words.find('\n', begin);
        if (end == std::string::npos) end = words.size();
        std::size_t first = begin;
        while (first < end && words[first] == ' ') ++first;
        text += words.substr(first, end - first) + "\n";
        begin = end + 1;
    }
    return text;
}

// The dots of one picture by rows, and where its od line and its last row are.
struct PictureRead {
    int object = 0;
    int odLine = 0;       // the reader's line of the od line
    int lastRowLine = 0;  // the reader's line of its last row (odLine with none)
    // Indexed [picture row][picture column], both from 0, as the events give them.
    std::array<std::array<bool, kPictureSide>, kPictureSide> dots{};
    int dotCount = 0;
};

struct PictureCollector : LineVisitor {
    std::vector<PictureRead> pictures;
    bool open = false;
    void visit(const ObservedLine& line) override {
        // Done before the events are looked at: a row that also carries the picture's end would
        // otherwise find open already false and be left out of the range.
        if (line.read->kind == ScriptEventKind::pictureRow && open) {
            pictures.back().lastRowLine = line.read->line;
        }
        for (const ScriptEvent* event : line.events) {
            if (event->kind == ScriptEventKind::pictureStart) {
                PictureRead picture;
                picture.object = event->object;
                picture.odLine = picture.lastRowLine = line.read->line;
                pictures.push_back(picture);
                open = true;
            } else if (event->kind == ScriptEventKind::dot && open) {
                PictureRead& picture = pictures.back();
                // The row is in value and the picture column in column. Values outside the grid
                // are dropped here, since they index the arrays directly.
                if (event->value >= 0 && event->value < kPictureSide && event->column >= 0 &&
                    event->column < kPictureSide) {
                    picture.dots[static_cast<std::size_t>(event->value)]
                                [static_cast<std::size_t>(event->column)] = true;
                    ++picture.dotCount;
                }
            } else if (event->kind == ScriptEventKind::pictureEnd) {
                open = false;
            }
        }
    }
};

// The picture as the screen shows it: picture row r runs along screen x, column c down y.
std::string screenPreview(const PictureRead& picture) {
    // The indices are swapped against the storage: a dot at row 2, column 5 (from 0) is shown in
    // the sixth line as its third character. The two marks differ in their number of UTF-8 bytes,
    // so byte offsets in a line do not match its columns.
    std::string text;
    for (int y = 0; y < kPictureSide; ++y) {
        std::string row;
        for (int x = 0; x < kPictureSide; ++x) {
            row += picture.dots[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]
                       ? "\u25cf"
                       : "\u00b7";
        }
        text += row + "\n";
    }
    return text;
}

// Finds the field under a column counted from 0; the result is empty between fields. The position
// in the list is what fieldMeaning gets, so fields must hold every field event of the line in
// reading order.
std::string fieldWords(const ScriptEvent& read, const std::vector<const ScriptEvent*>& fields,
                       int column) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ScriptEvent& field = *fields[i];
        // In "ir 002" the field begins at column 3 with width 3, so 3 to 5 match; the text shown
        // to the author says columns 4-6.
        if (column < field.column || column >= field.column + field.width) continue;
        const std::string meaning = fieldMeaning(read, static_cast<int>(i));
        const std::string columns = field.width == 1 ? formatText("column %d", field.column + 1)
                                                     : formatText("columns %d-%d", field.column + 1,
                                                                  field.column + field.width);
        std::string digits(static_cast<std::size_t>(field.width), '9');
        std::string zeros(static_cast<std::size_t>(field.width), '0');
        std::string words = formatText(
            "field: %s, %s (%d character%s, %s to %s when written in digits); the show "
            "reads %d",
            meaning.c_str(), columns.c_str(), field.width, field.width == 1 ? "" : "s",
            zeros.c_str(), digits.c_str(), field.value);
        // A field with other characters still yields a number, so the raw bytes are shown beside
        // it to explain where that number comes from.
        if (!fieldIsDigits(read, field.column, field.width)) {
            words += formatText(" from \"%s\", which is not all digits",
                                escapedBytes(read, field.column, field.width).c_str());
        }
        return words + "\n";
    }
    return {};
}

// Needs a reading of its own. When the scratch file cannot be written the list is empty, as for a
// script without pictures.
std::vector<PictureRead> picturesOf(std::string_view part) {
    PictureCollector collector;
    readDocument(part, collector);
    return std::move(collector.pictures);
}

// The range of whole text lines from the reader's first line to its last line.
DocumentRange wholeLines(std::string_view text, const ScriptReadMap& map, int firstScriptLine,
                         int lastScriptLine) {
    // Both script lines must come from a reading of the same part as the map, because the indexing
    // is unchecked. The range ends before the last line's ending, so an edit of it leaves that
    // line break in place.
    const ScriptReadMap::Read& first = map.reads[static_cast<std::size_t>(firstScriptLine - 1)];
    const ScriptReadMap::Read& last = map.reads[static_cast<std::size_t>(lastScriptLine - 1)];
    return DocumentRange{DocumentPlace{first.line, 0},
                         placeOfByte(last, lineEnd(text, last.lineBegin))};
}

}  // namespace

// Repeats the reader's splitting without the file: a read ends at a line feed, at kReadCharacters
// characters, at a Ctrl-Z or at the end of the text. The number of a read is its index plus 1, so
// one entry too many or too few would shift all later places.
ScriptReadMap mapScriptReads(std::string_view text) {
    ScriptReadMap map;
    std::size_t next = 0;
    std::int32_t line = 0;
    std::size_t lineBegin = 0;
    bool ended = false;
    while (!ended && next < text.size()) {
        // The rest of a long line gets the same line and lineBegin as its first part; only begin
        // moves on.
        const ScriptReadMap::Read read{static_cast<std::uint32_t>(next), line,
                                       static_cast<std::uint32_t>(lineBegin)};
        int length = 0;
        while (length < kReadCharacters) {
            if (next >= text.size()) {
                ended = true;
                break;
            }
            const char c = text[next++];
            // Carriage returns take no room in the read and no column: "ir 002\r\n" counts as 7
            // characters, the line feed among them.
            if (c == '\r') continue;
            // Nothing after a Ctrl-Z is read, but characters before it on the same line still form
            // a read.
            if (c == kCtrlZ) {
                ended = true;
                break;
            }
            ++length;
            if (c == '\n') {
                ++line;
                lineBegin = next;
                break;
            }
        }
        // A read that met the end before any character is no script line: "m 1\n" followed by a
        // Ctrl-Z gives one read. A blank line does count, through its line feed.
        if (length > 0) map.reads.push_back(read);
    }
    return map;
}

DocumentPlace placeOfColumn(std::string_view text, const ScriptReadMap& map, int scriptLine,
                            int column) {
    if (scriptLine <= 0 || map.reads.empty()) return {};
    // A script line past the last read is placed at the end of the last line that was read.
    if (static_cast<std::size_t>(scriptLine) > map.reads.size()) {
        const ScriptReadMap::Read& last = map.reads.back();
        return placeOfByte(last, lineEnd(text, last.lineBegin));
    }
    const ScriptReadMap::Read& read = map.reads[static_cast<std::size_t>(scriptLine - 1)];
    // This is the end of the text line and not of the read, so a column just past one part of a
    // long line falls on the first byte of the next part.
    const std::size_t end = lineEnd(text, read.lineBegin);
    std::size_t at = read.begin;
    int counted = 1;
    for (; at < end; ++at) {
        if (text[at] == '\r') continue;
        if (text[at] == kCtrlZ || counted == column) break;
        ++counted;
    }
    // A column past the line's end (a field that lies beyond it) stays where the checker
    // puts it, as many bytes past the end as it has columns more.
    DocumentPlace place = placeOfByte(read, std::min(at, end));
    // With "ir 0" and column 6, the walk ends at byte 4 with counted at 5, so the offset becomes
    // 5.
    if (at >= end && counted < column) place.offset += column - counted;
    return place;
}

ScriptColumn scriptColumnAt(std::string_view text, const ScriptReadMap& map, DocumentPlace place) {
    // The last read that begins at or before the place on its line.
    const auto after =
        std::upper_bound(map.reads.begin(), map.reads.end(), place,
                         [](const DocumentPlace& wanted, const ScriptReadMap::Read& read) {
                             // Reads are in order of line and then begin, which the binary search
                             // relies on. A place exactly where a later part of a long line begins
                             // belongs to that part.
                             return wanted.line < read.line ||
                                    (wanted.line == read.line &&
                                     static_cast<std::int64_t>(read.lineBegin) + wanted.offset <
                                         static_cast<std::int64_t>(read.begin));
                         });
    if (after == map.reads.begin()) return {};
    const ScriptReadMap::Read& read = *(after - 1);
    // The read found may belong to an earlier line when the wanted line has none of its own.
    if (read.line != place.line) return {};
    const std::size_t target = read.lineBegin + static_cast<std::size_t>(std::max(place.offset, 0));
    int column = 1;
    for (std::size_t at = read.begin; at < target && at < text.size(); ++at) {
        // A place past the line's end gets the column of the line feed and does not run on into
        // the next line.
        if (text[at] == '\n') break;
        if (text[at] != '\r') ++column;
    }
    // after is one past the read found, so its distance from the start is already the number
    // counted from 1.
    return ScriptColumn{static_cast<int>(after - map.reads.begin()), column};
}

DocumentCheck checkDocument(const std::string& text) {
    DocumentCheck result;
    const std::string_view part = readPart(text, &result.shortened);
    const char* path = scratchCopy(part, result.error);
    if (path == nullptr) return result;
    SceneCheck check = checkScene(path);
    const ScriptReadMap map = mapScriptReads(part);
    // checkScene keeps the stop apart from the warnings; here it joins them as the last
    // diagnostic, whatever its line.
    if (check.stopStatus != 0) check.warnings.push_back(check.stop);
    for (SceneDiagnostic& diagnostic : check.warnings) {
        DocumentRange range;
        if (diagnostic.line > 0) {
            range.start = placeOfColumn(part, map, diagnostic.line, diagnostic.column);
            // An endColumn of 0 leaves the one character at column. The range's end is exclusive,
            // hence the column after the last: a field in columns 4-6 of "ir 0x2" becomes offsets
            // 3 to 6.
            const int last = std::max(diagnostic.endColumn, diagnostic.column);
            range.end = placeOfColumn(part, map, diagnostic.line, last + 1);
            if (range.end.line != range.start.line || range.end.offset < range.start.offset) {
                range.end = range.start;  // the range of a read cut short by a Ctrl-Z
            }
        }
        result.diagnostics.push_back(DocumentDiagnostic{std::move(diagnostic), range});
    }
    return result;
}

// Goes from the place to a script line and column, has that line explained, then adds what lies
// under the column. The result is empty where no read covers the place or the scratch file cannot
// be written.
std::string describePlace(const std::string& text, DocumentPlace place) {
    const std::string_view part = readPart(text);
    const ScriptReadMap map = mapScriptReads(part);
    const ScriptColumn at = scriptColumnAt(part, map, place);
    if (at.line == 0) return {};
    std::string error;
    const char* path = scratchCopy(part, error);
    if (path == nullptr) return {};
    const SceneLineReading reading = explainSceneLine(path, at.line);
    if (!reading.found) {
        return reading.stopStatus != 0 ? "not read: the show stops before this line\n" : "";
    }
    std::string words = trimmedWords(reading.words);
    const ScriptEvent& read = reading.events.front();
    // These point into reading.events, which stays unchanged until the function returns.
    std::vector<const ScriptEvent*> fields;
    bool pictureStart = false;
    for (const ScriptEvent& event : reading.events) {
        if (event.kind == ScriptEventKind::field) fields.push_back(&event);
        if (event.kind == ScriptEventKind::pictureStart) pictureStart = true;
    }
    // From here the column counts from 0, as in the events; the stop's column further down counts
    // from 1 and is compared with at.column.
    const int column = at.column - 1;
    if (read.kind == ScriptEventKind::pictureRow) {
        // Column 0 of a row is its margin, so the picture columns are 1 to 25 here and 0 to 24 in
        // the dot events. Script column 5 is column 4 here, matches a dot event of column 3 and is
        // reported as column 4.
        if (column >= 1 && column <= kPictureSide) {
            // A dot as the show stored it (a zero byte ends a row as its line feed does).
            const bool dot = std::any_of(
                reading.events.begin(), reading.events.end(), [column](const ScriptEvent& event) {
                    return event.kind == ScriptEventKind::dot && event.column == column - 1;
                });
            // The full stop that stops the show is stored nowhere, yet it is a dot.
            const bool stops = reading.stopStatus != 0 && reading.stop.line == at.line &&
                               reading.stop.column == at.column;
            words += formatText("picture row %d, column %d: %s\n", read.value + 1, column,
                                dot     ? "a dot"
                                : stops ? "a dot, which stops the show"
                                        : "empty");
        } else if (column == 0) {
            words += "column 1: the row's margin, never a dot\n";
        }
    } else {
        words += fieldWords(read, fields, column);
    }
    if (pictureStart) {
        // This reads the document again, since the explained line holds only its own events and
        // the preview needs the rows after it.
        for (const PictureRead& picture : picturesOf(part)) {
            if (picture.odLine != at.line) continue;
            words += "on the screen, unturned (each picture row runs down one screen column):\n" +
                     screenPreview(picture);
        }
    }
    return words;
}

const std::vector<CommandTemplate>& commandTemplates() {
    // Built on the first call and kept, so the reference stays valid. The spaces in the lines are
    // part of the commands, whose values are taken by column: in "ol 1  150" the two spaces put
    // the frames in columns 7-9.
    static const std::vector<CommandTemplate> templates = {
        {"ir 000", "roll increment a frame: columns 4-6"},
        {"iy 000", "yaw increment a frame: columns 4-6"},
        {"ip 000", "pitch increment a frame: columns 4-6"},
        {"sr 000", "start roll: columns 4-6"},
        {"sy 000", "start yaw: columns 4-6"},
        {"sp 000", "start pitch: columns 4-6"},
        {"hx 160", "screen offset X: columns 4-6 (default 160)"},
        {"hy 100", "screen offset Y: columns 4-6 (default 100)"},
        {"w 000 000", "wind shift X + 320 x Y: X columns 3-5, Y columns 7-9"},
        {"m 1", "render mode in column 3: 1 DOT (dots drawn), 2 POLYGONS (nothing)"},
        {"os 1", "number of objects in the show: column 4"},
        {"ol 1  150", "duration of an object: object column 4, frames columns 7-9"},
        {"od 1", "the next 25 lines are the picture of object 1 (after m 1)"},
        {"tsx 10", "X skew in tenths: columns 5-6 (default 1)"},
        {"tsy 10", "Y skew in tenths: columns 5-6 (default 1)"},
        {"z 32", "morph periods: columns 3-4 (default 32)"},
        {"p000 255  00 63 00 63 00 63",
         "palette ramp: entries 000..255, then red, green, blue from-to (00..63)"},
    };
    return templates;
}

// Asks the reader itself what it makes of the line (counted from 0), because the same characters
// may be a command or a picture row depending on what came before.
bool lineTakesCommand(const std::string& text, int line) {
    std::string_view part = readPart(text);
    // Holds the lengthened text that part may come to view, so it must live as long as part does.
    std::string extended;
    ScriptReadMap map = mapScriptReads(part);
    // The number of the first read of the wanted line, or 0. It captures the map by reference and
    // so sees the new one after the text is lengthened.
    const auto readOf = [&map, line]() -> int {
        for (std::size_t n = 0; n < map.reads.size(); ++n) {
            if (map.reads[n].line == line) return static_cast<int>(n + 1);
            if (map.reads[n].line > line) break;
        }
        return 0;
    };
    int scriptLine = readOf();
    if (scriptLine == 0) {
        // An empty last line: what the reader would make of a line written there.
        if (lineBeginOf(part, line) != part.size()) return false;
        // One line feed ends an unfinished last line, the other makes the empty line a read: "m 1"
        // becomes "m 1\n\n". A line further down still finds no read and is refused.
        extended = std::string(part) + (part.empty() || part.back() == '\n' ? "" : "\n") + "\n";
        part = extended;
        map = mapScriptReads(part);
        scriptLine = readOf();
        if (scriptLine == 0) return false;
    }
    struct KindOfLine : LineVisitor {
        int wanted = 0;
        // Stays -1 when the reading ends before the wanted line, for instance because the show
        // stops; the answer is then false.
        int kind = -1;
        void visit(const ObservedLine& observed) override {
            if (observed.read->line == wanted) kind = static_cast<int>(observed.read->kind);
        }
    } visitor;
    visitor.wanted = scriptLine;
    if (!readDocument(part, visitor)) return false;
    return visitor.kind == static_cast<int>(ScriptEventKind::commandLine);
}

// Offers two kinds of fix for the text lines firstLine to lastLine, counted from 0 and both
// included: lines rewritten as a diagnostic suggests, and pictures transposed. The check must be
// of this same text, since its places and script lines are used with a map made here.
std::vector<DocumentFix> documentFixes(const std::string& text, const DocumentCheck& check,
                                       int firstLine, int lastLine) {
    std::vector<DocumentFix> fixes;
    const std::string_view part = readPart(text);
    const ScriptReadMap map = mapScriptReads(part);
    for (std::size_t i = 0; i < check.diagnostics.size(); ++i) {
        const SceneDiagnostic& diagnostic = check.diagnostics[i].diagnostic;
        const int line = check.diagnostics[i].range.start.line;
        if (diagnostic.fixit.empty() || diagnostic.line <= 0 || line < firstLine ||
            line > lastLine) {
            continue;
        }
        // Several diagnostics may suggest the same rewritten line. It is offered once and carries
        // the name and index of the first of them.
        const bool seen = std::any_of(fixes.begin(), fixes.end(), [&](const DocumentFix& fix) {
            return fix.edit.range.start.line == line && fix.edit.newText == diagnostic.fixit;
        });
        if (seen) continue;
        const int length = static_cast<int>(diagnostic.sourceLine.size());
        DocumentFix fix;
        fix.title = "Write the line as meant: '" + diagnostic.fixit + "'";
        fix.edit.range.start = placeOfColumn(part, map, diagnostic.line, 1);
        // The column after the last character is the exclusive end: a source line "ir 02" has
        // length 5, so column 6 gives offset 5.
        fix.edit.range.end = placeOfColumn(part, map, diagnostic.line, length + 1);
        fix.edit.newText = diagnostic.fixit;
        fix.diagnosticName = diagnostic.name;
        fix.diagnosticIndex = static_cast<int>(i);
        fixes.push_back(std::move(fix));
    }
    for (const PictureRead& picture : picturesOf(part)) {
        if (picture.dotCount == 0 || picture.object < 1 || picture.object > 9) continue;
        const DocumentRange range = wholeLines(part, map, picture.odLine, picture.lastRowLine);
        // Any overlap with the wanted lines is enough, so the fix is offered on the od line as
        // well as on each of its rows.
        if (range.end.line < firstLine || range.start.line > lastLine) continue;
        // The rows as drawn are the screen's rows: the block that shows them so.
        DrawingGrid grid;
        // The grid has the full size even for a small drawing, because pictureBlock centres a
        // smaller one and would move the dots.
        grid.width = grid.height = kPictureSide;
        grid.dots.assign(kPictureSide * kPictureSide, 0);
        bool symmetric = true;
        for (int row = 0; row < kPictureSide; ++row) {
            for (int column = 0; column < kPictureSide; ++column) {
                const auto r = static_cast<std::size_t>(row);
                const auto c = static_cast<std::size_t>(column);
                // Rows become y and columns x, as in the text, and pictureBlock transposes them. A
                // dot typed at row 2, column 5 is written at row 5, column 2, which the show draws
                // at x 5, y 2.
                grid.dots[r * kPictureSide + c] = picture.dots[r][c] ? 1 : 0;
                if (picture.dots[r][c] != picture.dots[c][r]) symmetric = false;
            }
        }
        if (symmetric) continue;  // it already appears as drawn
        std::string block = pictureBlock(picture.object, grid);
        // The range leaves out the last line's ending, so a line feed kept here would add an empty
        // line.
        if (!block.empty() && block.back() == '\n') block.pop_back();
        DocumentFix fix;
        fix.title = formatText("Draw the picture of object %d upright (as the text shows it)",
                               picture.object);
        fix.edit = DocumentEdit{range, block};
        fixes.push_back(std::move(fix));
    }
    return fixes;
}

// Groups durations and pictures under their objects during one reading, then lists the objects in
// the order in which the script first names them, followed by the palette ramps in script order.
std::vector<OutlineEntry> documentOutline(const std::string& text) {
    const std::string_view part = readPart(text);
    const ScriptReadMap map = mapScriptReads(part);
    struct OutlineCollector : LineVisitor {
        std::string_view part;
        const ScriptReadMap* map = nullptr;
        std::vector<OutlineEntry> palette;
        std::array<OutlineEntry, 10> objects{};  // by object number; 0 unused
        // 0 means not named yet. If the script names object 3 before object 1, order[3] is 1 and
        // order[1] is 2.
        std::array<int, 10> order{};             // when each object was first named
        int named = 0;
        // Points at an element of an object's children and holds only until that vector grows, as
        // push_back may move the elements. It is null outside a picture.
        OutlineEntry* openPicture = nullptr;
        // Takes 1 to 9 only; visit tests the number first. Each caller adds a child at once, so a
        // named object has at least one.
        OutlineEntry& object(int number) {
            OutlineEntry& entry = objects[static_cast<std::size_t>(number)];
            if (order[static_cast<std::size_t>(number)] == 0) {
                order[static_cast<std::size_t>(number)] = ++named;
                entry.name = formatText("object %d", number);
            }
            return entry;
        }
        DocumentRange lines(int first, int last) const {
            return wholeLines(part, *map, first, last);
        }
        void visit(const ObservedLine& line) override {
            const int at = line.read->line;
            // Comes before the events for the same reason as in PictureCollector: the end of the
            // picture clears openPicture.
            if (line.read->kind == ScriptEventKind::pictureRow && openPicture != nullptr) {
                openPicture->range.end = lines(at, at).end;
            }
            for (const ScriptEvent* event : line.events) {
                const bool valid = event->object >= 1 && event->object <= 9;
                if (event->kind == ScriptEventKind::setting &&
                    event->setting == ScriptSetting::objectDuration && valid) {
                    // The frame count is one more than the duration, and a negative duration
                    // counts as 0: 150 gives 151 frames, -5 gives 1.
                    object(event->object)
                        .children.push_back(OutlineEntry{
                            formatText("duration %d", event->value),
                            formatText("shown for %d frames", std::max(event->value, 0) + 1),
                            OutlineKind::duration,
                            lines(at, at),
                            {}});
                } else if (event->kind == ScriptEventKind::pictureStart && valid) {
                    OutlineEntry& owner = object(event->object);
                    owner.children.push_back(
                        OutlineEntry{"picture", "", OutlineKind::picture, lines(at, at), {}});
                    openPicture = &owner.children.back();
                } else if (event->kind == ScriptEventKind::pictureSkipped && valid) {
                    // openPicture is not set here, so the entry covers the od line alone.
                    object(event->object)
                        .children.push_back(OutlineEntry{"picture",
                                                         "skipped: the render mode is not DOT",
                                                         OutlineKind::picture,
                                                         lines(at, at),
                                                         {}});
                } else if (event->kind == ScriptEventKind::pictureEnd) {
                    // The number of dots is known only now; a picture whose end is not reported
                    // keeps an empty detail.
                    if (openPicture != nullptr) {
                        openPicture->detail = formatText("%d dots", event->value);
                    }
                    openPicture = nullptr;
                } else if (event->kind == ScriptEventKind::paletteRamp) {
                    palette.push_back(
                        OutlineEntry{formatText("palette %d..%d", event->column, event->value),
                                     "ramp",
                                     OutlineKind::palette,
                                     lines(at, at),
                                     {}});
                }
            }
        }
    } collector;
    collector.part = part;
    // Must be set before the reading starts, because lines() uses the map from the first entry on.
    collector.map = &map;
    if (!readDocument(part, collector)) return {};
    std::vector<std::pair<int, OutlineEntry>> objects;
    for (int number = 1; number <= 9; ++number) {
        OutlineEntry& entry = collector.objects[static_cast<std::size_t>(number)];
        if (collector.order[static_cast<std::size_t>(number)] == 0) continue;
        entry.kind = OutlineKind::object;
        // The object spans all that names it.
        entry.range = entry.children.front().range;
        for (const OutlineEntry& child : entry.children) {
            const auto before = [](DocumentPlace a, DocumentPlace b) {
                return a.line < b.line || (a.line == b.line && a.offset < b.offset);
            };
            if (before(child.range.start, entry.range.start)) entry.range.start = child.range.start;
            if (before(entry.range.end, child.range.end)) entry.range.end = child.range.end;
        }
        objects.emplace_back(collector.order[static_cast<std::size_t>(number)], std::move(entry));
    }
    // The entries were gathered by object number; the order numbers are all different, so there
    // are no ties to settle.
    std::sort(objects.begin(), objects.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<OutlineEntry> outline;
    for (auto& [order, entry] : objects) outline.push_back(std::move(entry));
    for (OutlineEntry& ramp : collector.palette) outline.push_back(std::move(ramp));
    return outline;
}
