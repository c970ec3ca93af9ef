// A scene held in an editor's memory: the reader's lines and columns placed back on the
// text (carriage returns, lines longer than a read, a Ctrl-Z), the findings at those
// places, the hover words, where commands may start, the fixes and the outline.
#include <gtest/gtest.h>

#include <string>

#include "authoring/scene_document.h"

namespace {

std::string rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + "\n";
    return text;
}

// Ends with od 1, so the rows appended to it are taken as the picture. A line added or removed
// here shifts the places written out in the tests below.
const std::string kHead = "m 1\ntsx 10\ntsy 10\nhy 095\nos 1\nol 1  010\nod 1\n";
const std::string kPalette = "p000 002  00 00 00 00 00 00\np003 255  00 63 00 63 00 63\n";

// scriptLine and column are the reader's, from 1, with 0 and 0 for the scene as a whole; line and
// offset are the text's, from 0.
struct PlaceCase {
    const char* name;
    std::string text;
    int scriptLine;
    int column;
    int line;
    int offset;
};

const PlaceCase kPlaceCases[] = {
    {"plain", "ir 002\niy 2\n", 2, 4, 1, 3},
    {"a carriage return before the column is not counted", "i\ry 2\r\n", 1, 4, 0, 4},
    {"a long line's second read", std::string(130, '#') + "\nir 002\n", 2, 1, 0, 128},
    {"the line after a long line", std::string(130, '#') + "\nir 002\n", 3, 4, 1, 3},
    {"a line of exactly 128 characters and its line feed", std::string(128, '#') + "\nz 8\n", 3, 3,
     1, 2},
    {"a column past the line's end", "w 1 1\n", 1, 7, 0, 6},
    {"a column past the end of a CRLF line", "z 8\r\n", 1, 5, 0, 4},
    {"the scene as a whole", "ir 002\n", 0, 0, 0, 0},
};

class DocumentPlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(DocumentPlaces, ColumnsOfTheReaderLandOnTheText) {
    const PlaceCase& c = GetParam();
    const ScriptReadMap map = mapScriptReads(c.text);
    const DocumentPlace place = placeOfColumn(c.text, map, c.scriptLine, c.column);
    EXPECT_EQ(place.line, c.line);
    EXPECT_EQ(place.offset, c.offset);
    // Back again, for a place on the line's characters.
    std::size_t lineBegin = 0;
    for (int n = 0; n < place.line; ++n) lineBegin = c.text.find('\n', lineBegin) + 1;
    std::string line = c.text.substr(lineBegin, c.text.find('\n', lineBegin) - lineBegin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (c.scriptLine > 0 && place.offset < static_cast<int>(line.size())) {
        const ScriptColumn back = scriptColumnAt(c.text, map, place);
        EXPECT_EQ(back.line, c.scriptLine);
        EXPECT_EQ(back.column, c.column);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentPlaces, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) {
                             // GoogleTest refuses spaces and punctuation in these names, and
                             // duplicates too, so the case names must still differ once reduced to
                             // letters and digits.
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// The escape \x1a ends at the i, which is no hex digit, so the Ctrl-Z stands right before iy 2 and
// the first line is the one read left.
TEST(DocumentReads, ACtrlZEndsTheReading) {
    const std::string text = "ir 002\n\x1aiy 2\n";
    EXPECT_EQ(mapScriptReads(text).reads.size(), 1u);
    const DocumentCheck check = checkDocument(text);
    for (const DocumentDiagnostic& found : check.diagnostics) {
        EXPECT_NE(found.diagnostic.name, "field") << found.diagnostic.message;
    }
}

TEST(DocumentCheck, FindingsAtTheEditorsPlaces) {
    // The long comment is two of the reader's lines: iy 2 is its line 3, the text's line 1.
    const std::string text = "# " + std::string(140, 'x') + "\r\niy 2\r\n";
    const DocumentCheck check = checkDocument(text);
    bool found = false;
    for (const DocumentDiagnostic& diagnostic : check.diagnostics) {
        if (diagnostic.diagnostic.name != "field") continue;
        found = true;
        EXPECT_EQ(diagnostic.diagnostic.line, 3);
        EXPECT_EQ(diagnostic.range.start.line, 1);
        EXPECT_EQ(diagnostic.range.start.offset, 3);
        EXPECT_EQ(diagnostic.range.end.offset, 6);  // columns 4-6, past the line's end
        EXPECT_EQ(diagnostic.diagnostic.fixit, "iy 002");
    }
    // The loop also passes when there is no field finding at all, so this makes sure one was
    // compared.
    EXPECT_TRUE(found);
    EXPECT_FALSE(check.shortened);
}

TEST(DocumentCheck, AHugeDocumentIsCheckedInPartUpToALineEnd) {
    std::string text;
    while (text.size() <= kDocumentByteLimit) text += "iy 002\n";
    // The loop above stops with the text already over the limit, so this short field begins past
    // it. The limit may fall inside a 7-byte line, which must then be left out whole.
    text += "iy 2\n";
    const DocumentCheck check = checkDocument(text);
    EXPECT_TRUE(check.shortened);
    for (const DocumentDiagnostic& found : check.diagnostics) {
        EXPECT_NE(found.diagnostic.name, "field") << "the line past the limit was read";
        EXPECT_NE(found.diagnostic.name, "picture-rows") << "a line was cut in two";
    }
}

TEST(DocumentCheck, AStopIsTheLastDiagnosticAnError) {
    const DocumentCheck check = checkDocument("m 1\nod 0\n|.\n");
    ASSERT_FALSE(check.diagnostics.empty());
    const DocumentDiagnostic& stop = check.diagnostics.back();
    EXPECT_EQ(stop.diagnostic.severity, DiagnosticSeverity::error);
    EXPECT_EQ(stop.range.start.line, 2);
    EXPECT_EQ(stop.range.start.offset, 1);
}

struct HoverCase {
    const char* name;
    std::string text;
    DocumentPlace place;
    std::vector<std::string> words;
};

TEST(DocumentHover, TheLineAndTheFieldUnderThePlace) {
    const std::string scene = kHead + "|.   .\n" + rows(24, "|") + kPalette;
    // The -228 is what three digit places give when the line feed and a zero byte after the 2
    // count as digits: 2 * 100 + (10 - 48) * 10 + (0 - 48). In a setting offset 3 is column 4, but
    // in a picture row the bar takes offset 0, so offset 1 is column 1. The row with a zero byte
    // passes its length, 4, because a plain literal would end there.
    const HoverCase cases[] = {
        {"a setting's field",
         "iy 2\n",
         {0, 3},
         {"yaw increment := -228", "columns 4-6", "reads -228", "not all digits"}},
        {"a command's letters", "iy 002\n", {0, 0}, {"yaw increment := 2"}},
        {"a one-character field", "os 3\n", {0, 3}, {"field: object count, column 4", "reads 3"}},
        {"a palette colour",
         kPalette,
         {1, 13},
         {"palette entries 3..255", "field: red at the last, columns 14-15", "reads 63"}},
        {"a dot of a picture row", scene, {7, 1}, {"picture row 1", "column 1: a dot"}},
        {"an empty place of a row", scene, {7, 2}, {"column 2: empty"}},
        {"a full stop after a zero byte, which ends the row",
         kHead + std::string("|\0.\n", 4),
         {7, 2},
         {"column 2: empty"}},
        {"a row's margin", scene, {7, 0}, {"margin"}},
        {"the dot that stops the show",
         "m 1\nos 1\nod 0\n|  .\n",
         {3, 3},
         {"column 3: a dot, which stops the show"}},
        {"the od line shows the picture on the screen", scene, {6, 0}, {"on the screen", "\u25cf"}},
    };
    for (const HoverCase& c : cases) {
        const std::string words = describePlace(c.text, c.place);
        for (const std::string& word : c.words) {
            EXPECT_NE(words.find(word), std::string::npos) << c.name << ": " << words;
        }
    }
    EXPECT_EQ(describePlace("ir 002\n", {5, 0}), "") << "a line past the end";
}

TEST(DocumentCompletion, CommandsStartWhereTheReaderTakesACommand) {
    const std::string whole = kHead + rows(25, "|") + kPalette;
    const std::string cut = kHead + rows(3, "|");  // the picture goes on past the text
    struct Case {
        const char* name;
        const std::string& text;
        int line;
        bool command;
    } cases[] = {
        {"a command line", whole, 0, true},
        {"a picture row", whole, 8, false},
        {"the line after the picture", whole, 32, true},
        {"the empty last line", whole, 34, true},
        {"the empty last line inside a picture", cut, 10, false},
        {"a line past the text", whole, 40, false},
    };
    for (const Case& c : cases) EXPECT_EQ(lineTakesCommand(c.text, c.line), c.command) << c.name;
}

TEST(DocumentFixes, TheLineAsMeantAndThePictureUpright) {
    const std::string broken = "iy 2\nw 1 1\n";
    const DocumentCheck check = checkDocument(broken);
    const std::vector<DocumentFix> fixes = documentFixes(broken, check, 1, 1);
    // Two findings on the wind line name the same line as meant: one fix.
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].edit.newText, "w 001 001");
    EXPECT_EQ(fixes[0].edit.range.start.line, 1);
    EXPECT_EQ(fixes[0].edit.range.start.offset, 0);
    EXPECT_EQ(fixes[0].edit.range.end.offset, 5);

    // A row of three dots drawn across: upright, it becomes three rows of one dot.
    const std::string drawn = kHead + "|...\n" + rows(24, "|") + kPalette;
    const DocumentCheck quiet = checkDocument(drawn);
    const std::vector<DocumentFix> upright = documentFixes(drawn, quiet, 7, 7);
    ASSERT_EQ(upright.size(), 1u);
    EXPECT_EQ(upright[0].edit.range.start.line, 6);
    EXPECT_EQ(upright[0].edit.range.end.line, 31);
    const std::string block = upright[0].edit.newText;
    EXPECT_EQ(block.substr(0, 5), "od 1\n");
    // The od line and its line feed take 5 characters, so a match at 4 means the first row follows
    // directly.
    EXPECT_EQ(block.find("\n|.                        |\n|.                        |\n|.        "),
              4u)
        << block;

    // A picture that is its own transpose already appears as drawn.
    const std::string diagonal = kHead + "|.\n" + rows(24, "|") + kPalette;
    EXPECT_TRUE(documentFixes(diagonal, checkDocument(diagonal), 0, 40).empty());
}

TEST(DocumentOutline, ObjectsInTheOrderNamedThenPaletteRamps) {
    const std::string text =
        "m 1\nos 2\nol 2  005\nod 1\n" + rows(2, "|.") + rows(23, "|") + "ol 1  010\n" + kPalette;
    const std::vector<OutlineEntry> outline = documentOutline(text);
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0].name, "object 2");
    EXPECT_EQ(outline[1].name, "object 1");
    ASSERT_EQ(outline[1].children.size(), 2u);
    EXPECT_EQ(outline[1].children[0].name, "picture");
    EXPECT_EQ(outline[1].children[0].detail, "2 dots");
    EXPECT_EQ(outline[1].children[0].range.start.line, 3);
    EXPECT_EQ(outline[1].children[0].range.end.line, 28);
    EXPECT_EQ(outline[1].range.end.line, 29);  // through its ol line
    EXPECT_EQ(outline[2].name, "palette 0..2");
    EXPECT_EQ(outline[3].name, "palette 3..255");
}

}  // namespace
