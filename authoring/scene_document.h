// A scene held in an editor's memory, answered from the checker and the explainer: its
// findings placed on the text as the editor holds it, what a line and the field under the
// cursor mean, the commands that can start a line, the lines as meant, the pictures drawn
// upright, and an outline of objects, pictures and palette ramps.
//
// Places are the editor's: a 0-based line of the text (lines end at line feeds) and a
// byte offset in it. The show's reader counts otherwise: it drops carriage returns, reads
// at most 128 characters at a time (a longer line is two lines to it) and stops at a
// Ctrl-Z; the places here follow those rules back to the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/scene_check.h"

// The most of a document that is read for its answers: a larger one is answered for its
// first kDocumentByteLimit bytes (up to the end of a line), so that a huge buffer costs
// an editor a bounded wait.
inline constexpr std::size_t kDocumentByteLimit = std::size_t{4} << 20;

struct DocumentPlace {
    int line = 0;
    int offset = 0;  // bytes from the start of the line (past its end: columns beyond it)
};

struct DocumentRange {
    DocumentPlace start;
    DocumentPlace end;  // just past the last byte
};

// The reader's reads of a text, each with where it starts in the text.
struct ScriptReadMap {
    struct Read {
        std::uint32_t begin = 0;      // byte offset of the read in the text
        std::int32_t line = 0;        // the text's line it is part of
        std::uint32_t lineBegin = 0;  // byte offset of that line
    };
    std::vector<Read> reads;  // reads[n - 1] is the reader's line n
};
ScriptReadMap mapScriptReads(std::string_view text);
// The place of column (1-based, as the checker counts) of the reader's line; a column past
// the end of the text's line lies as far past it (editors take such a place for the line's
// end). Line 0 (the scene as a whole) is the text's start.
DocumentPlace placeOfColumn(std::string_view text, const ScriptReadMap& map, int scriptLine,
                            int column);
// The reader's line and 1-based column at a place (0, 0 when the reader never gets there).
struct ScriptColumn {
    int line = 0;
    int column = 0;
};
ScriptColumn scriptColumnAt(std::string_view text, const ScriptReadMap& map, DocumentPlace place);

struct DocumentDiagnostic {
    SceneDiagnostic diagnostic;
    DocumentRange range;  // the columns --check underlines
};
struct DocumentCheck {
    std::vector<DocumentDiagnostic> diagnostics;  // the warnings, then the stop as an error
    bool shortened = false;  // only the first kDocumentByteLimit bytes were checked
    std::string error;       // the document could not be checked (no scratch file)
};
DocumentCheck checkDocument(const std::string& text);

// What the line at a place does (the explainer's words), and the field under the place:
// its meaning, columns, what its digits can hold and the value the show reads. On an od
// line, the picture as it will appear on the screen. Empty when there is nothing to say.
std::string describePlace(const std::string& text, DocumentPlace place);

// The commands that can start a line, each as the show wants it written.
struct CommandTemplate {
    std::string label;   // "ir 000"
    std::string detail;  // "roll increment: columns 4-6"
};
const std::vector<CommandTemplate>& commandTemplates();
// True when the line at a place is read as a command line (not a picture row, nor past a
// stop or the end of what is read).
bool lineTakesCommand(const std::string& text, int line);

// A replacement of text: the range, and what goes there.
struct DocumentEdit {
    DocumentRange range;
    std::string newText;
};
struct DocumentFix {
    std::string title;
    DocumentEdit edit;
    std::string diagnosticName;  // the warning it mends ("" for a rewrite of a picture)
    int diagnosticIndex = -1;    // in checkDocument's diagnostics
};
// The fixes for the lines from firstLine to lastLine: each fix-it as the line as meant,
// and for an od block, its picture rewritten so that it appears on the screen as it is
// drawn in the text (the show shows pictures transposed).
std::vector<DocumentFix> documentFixes(const std::string& text, const DocumentCheck& check,
                                       int firstLine, int lastLine);

// The outline: objects (their durations and pictures) and palette ramps.
enum class OutlineKind { object, picture, duration, palette };
struct OutlineEntry {
    std::string name;
    std::string detail;
    OutlineKind kind = OutlineKind::object;
    DocumentRange range;
    std::vector<OutlineEntry> children;
};
std::vector<OutlineEntry> documentOutline(const std::string& text);
