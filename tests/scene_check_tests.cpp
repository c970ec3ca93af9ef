// The scene checker: a table of scripts with the exact diagnostics that each must give,
// the stops that the show would make, the bundled scenes (which must give none), repeated
// checks in one process, and the explanation of one small scene as a transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "authoring/diagnostic_format.h"
#include "authoring/scene_check.h"
#include "authoring/scene_explain.h"
#include "tests/script_test_support.h"

namespace {

// Hands small scripts to the scene checker by path and compares what comes back: warnings, stop
// status, stop position and message text. The table cases are formatted into one string and
// matched whole, so wording, order and caret positions all count. Further tests cover the stops,
// the limits on kept and silenced warnings, the formatter on hand-built diagnostics, and the
// explanation against stored transcripts. Colour and silenced names are settings that outlast a
// call, so a test that changes them puts them back.
const std::filesystem::path kSourceDirectory = SMOKEDOTS_SOURCE_DIR;

// Picture rows: count copies of row.
std::string rows(int count, const std::string& row) {
    std::string text;
    // Each row ends with a newline, including the last, so the pieces of a script can be joined
    // without separators.
    for (int i = 0; i < count; ++i) text += row + "\n";
    return text;
}

// A picture of one dot in its middle, a black-to-white palette, and a scene of both that
// the checker has nothing to say about.
const std::string kCentreDot = rows(12, "|") + "|            .            |\n" + rows(12, "|");
// After the first and last entry come a from and a to value for each channel. Entries 0 to 2 are
// black and 3 to 255 climb to 63, the highest colour value, so entry 255, used for fresh dots, is
// visible.
const std::string kPalette = "p000 002  00 00 00 00 00 00\np003 255  00 63 00 63 00 63\n";
// The order matters: 'm 1' has to come before 'od 1' or the picture is not read, and 'od 1' has to
// be last because the next 25 lines are taken as its rows.
const std::string kHead = "m 1\ntsx 10\ntsy 08\nhy 080\nos 1\nol 1  010\nod 1\n";
const std::string kQuiet = kHead + kCentreDot + kPalette;

struct CheckCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    std::string name;
    std::string script;
    std::string diagnostics;  // as --check prints them for a script named t.scene
};

// Every diagnostic of the script, formatted as --check prints them.
std::string diagnosticsOf(const SceneCheck& check) {
    std::string text;
    // Keeps the checker's order, so a case fails when the right diagnostics come in the wrong
    // order.
    for (const SceneDiagnostic& diagnostic : check.warnings) {
        text += formatDiagnostic("t.scene", diagnostic);
    }
    return text;
}

// Must stay below the strings it uses: objects in one source file are initialised from top to
// bottom. Wrong field values follow from reading each character as its code minus 48, with place
// values. In "iy 2" the field is '2', newline and zero byte: 2 * 100 + (10 - 48) * 10 + (0 - 48) =
// -228. In "hy 95" it is 900 + 50 - 38 = 912. In these cases warnings about the whole scene come
// first and the others follow by line, though not by column within a line.
const CheckCase kCases[] = {
    {"QuietScene", kQuiet, ""},
    {"NewcomersFirstScene",
     "# my first scene\niy 2\nos 1\nol 1 150\nod 1\n" + rows(11, "|           ...           |") +
         "m 1\nhy 95\nw 1 1\nz 8\nol 1\t150\np000 255  00 63 00 63 00 63\n",
     "t.scene: warning: no tsx line: the X skew stays 1/10, so the scene is drawn at a tenth "
     "of its size (tsx 10 is full size) [-Wskew]\n"
     "t.scene: warning: no tsy line: the Y skew stays 1/10, so the scene is drawn at a tenth "
     "of its size (tsy 10 is full size) [-Wskew]\n"
     "t.scene:2:4: warning: yaw increment reads -228: columns 4-6 hold \"2\\n\\0\", not 3 "
     "digits (the line ends inside the field); did you mean 'iy 002'? [-Wfield]\n"
     "iy 2\n"
     "   ^~~\n"
     "iy 002\n"
     "t.scene:3:4: warning: object 1 takes part in the show but has no picture: its od 1 line "
     "came before 'm 1' [-Wpicture]\n"
     "os 1\n"
     "   ^\n"
     "t.scene:4:7: warning: duration reads 462: columns 7-9 hold \"50\\n\", not 3 digits; did "
     "you mean 'ol 1  150'? [-Wfield]\n"
     "ol 1 150\n"
     "      ^~~\n"
     "ol 1  150\n"
     "t.scene:5:1: warning: the picture of object 1 is not read: the render mode is not DOT "
     "yet ('m 1' must come before the od lines), so its rows are read as commands "
     "[-Wpicture-order]\n"
     "od 1\n"
     "^\n"
     "t.scene:18:4: warning: screen offset Y reads 912: columns 4-6 hold \"95\\n\", not 3 "
     "digits; did you mean 'hy 095'? [-Wfield]\n"
     "hy 95\n"
     "   ^~~\n"
     "hy 095\n"
     "t.scene:19:3: warning: wind X reads -59: columns 3-5 hold \"1 1\", not 3 digits; did "
     "you mean 'w 001 001'? [-Wfield]\n"
     "w 1 1\n"
     "  ^~~\n"
     "w 001 001\n"
     "t.scene:19:7: warning: wind Y reads -4976: columns 7-9 hold \"\\0  \", not 3 digits "
     "(the field lies past the end of the line, where an earlier, longer line left "
     "characters); did you mean 'w 001 001'? [-Wfield]\n"
     "w 1 1\n"
     "      ^~~\n"
     "w 001 001\n"
     "t.scene:19:3: warning: the wind shift X + 320 x Y is -19515, outside -639..639: the "
     "smoke samples more than two rows away, wrapping around the image's ends [-Wwind]\n"
     "w 1 1\n"
     "  ^~~~~~~\n"
     "t.scene:20:3: warning: morph periods reads 42: columns 3-4 hold \"8\\n\", not 2 digits; "
     "did you mean 'z 08'? [-Wfield]\n"
     "z 8\n"
     "  ^~\n"
     "z 08\n"
     "t.scene:21:7: warning: duration reads 462: columns 7-9 hold \"50\\n\", not 3 digits (a "
     "tab is one character, not a run of spaces); did you mean 'ol 1  150'? [-Wfield]\n"
     "ol 1\t150\n"
     "    \t ^~~\n"
     "ol 1  150\n"},
    {"ShortPictureSwallowsCommands",
     "m 1\ntsx 10\ntsy 08\nhy 080\nos 2\nol 1  010\nol 2  010\nod 1\n" +
         rows(11, "|            .            |") + "od 2\n" +
         rows(11, "|      .                  |") + "# the palette\nol 2  100\n" + kPalette,
     "t.scene:5:4: warning: object 2 takes part in the show but has no picture (no od 2 line) "
     "[-Wpicture]\n"
     "os 2\n"
     "   ^\n"
     "t.scene:20:1: warning: object 1's picture has only 11 rows: a picture takes the 25 "
     "lines after its od line, so this line, which looks like a command, is read as its row "
     "12 and not run [-Wpicture-rows]\n"
     "od 2\n"
     "^\n"
     "t.scene:32:1: warning: this line, which looks like a comment, is read as row 24 of "
     "object 1's picture and not run [-Wpicture-rows]\n"
     "# the palette\n"
     "^\n"
     "t.scene:33:1: warning: this line, which looks like a command, is read as row 25 of "
     "object 1's picture and not run [-Wpicture-rows]\n"
     "ol 2  100\n"
     "^\n"},
    {"SkippedPictureRowsRunAsCommands",
     "os 1\nol 1  010\nod 1\n|   .\nh  ..\nw....\nm 1\ntsx 10\ntsy 08\nhy 080\nod 1\n" +
         kCentreDot + kPalette,
     "t.scene:3:1: warning: the picture of object 1 is not read: the render mode is not DOT "
     "yet ('m 1' must come before the od lines), so its rows are read as commands "
     "[-Wpicture-order]\n"
     "od 1\n"
     "^\n"
     "t.scene:5:1: warning: this row of object 1's skipped picture runs as a command: it "
     "prints the screen offsets [-Wpicture-order]\n"
     "h  ..\n"
     "^\n"
     "t.scene:6:1: warning: this row of object 1's skipped picture runs as a command: wind "
     "shift = -25694 [-Wpicture-order]\n"
     "w....\n"
     "^\n"
     "t.scene:6:3: warning: the wind shift X + 320 x Y is -25694, outside -639..639: the "
     "smoke samples more than two rows away, wrapping around the image's ends [-Wwind]\n"
     "w....\n"
     "  ^~~~~~~\n"},
    {"LinesThatAreNotCommands", kQuiet + "IR 002\n  iy 001\nix 003\nhz 100\ntsz 10\nm x\n.\n",
     "t.scene:35:1: warning: commands are lower case: this line is ignored as a comment; did "
     "you mean 'ir 002'? [-Wnear-command]\n"
     "IR 002\n"
     "^\n"
     "ir 002\n"
     "t.scene:36:1: warning: leading blanks: a command starts in column 1, so this line is "
     "ignored as a comment [-Wnear-command]\n"
     "  iy 001\n"
     "^\n"
     "iy 001\n"
     "t.scene:37:1: warning: 'ix' is not a command (ir, iy or ip): this line is ignored "
     "[-Wnear-command]\n"
     "ix 003\n"
     "^\n"
     "t.scene:38:2: warning: an h line needs x or y in column 2: this line changes nothing "
     "(it prints the screen offsets) [-Wh-axis]\n"
     "hz 100\n"
     " ^\n"
     "t.scene:39:1: warning: not a command (tsx or tsy): this line is ignored "
     "[-Wnear-command]\n"
     "tsz 10\n"
     "^\n"
     "t.scene:40:1: warning: an m line needs 1 (DOT) or 2 (POLYGONS) in column 3: this line "
     "is ignored [-Wnear-command]\n"
     "m x\n"
     "^\n"},
    {"ValuesOutOfRange", kQuiet + "os 0\nol 0  010\nol 1  000\nz 00\nw 000 002\n",
     "t.scene:35:4: warning: object count 0 is outside 1..9: the show uses 1 "
     "[-Wobject-count]\n"
     "os 0\n"
     "   ^\n"
     "t.scene:36:4: warning: object number 0 is outside 1..9: this line changes nothing "
     "[-Wobject-number]\n"
     "ol 0  010\n"
     "   ^\n"
     "t.scene:37:7: warning: a duration of 0 shows object 1 for one frame only [-Wduration]\n"
     "ol 1  000\n"
     "      ^~~\n"
     "t.scene:38:3: warning: morph periods of 0: each morph jumps in one frame "
     "[-Wmorph-periods]\n"
     "z 00\n"
     "  ^~\n"
     "t.scene:39:3: warning: the wind shift X + 320 x Y is 640, outside -639..639: the smoke "
     "samples more than two rows away, wrapping around the image's ends [-Wwind]\n"
     "w 000 002\n"
     "  ^~~~~~~\n"},
    {"PaletteRamps",
     kQuiet + "p010 005  00 00 00 00 00 00\np300 400  00 00 00 00 00 00\np000 000  05 05 00 00 00 "
              "00\np200 255  00 70 00 63 00 63\n",
     "t.scene:35:6: warning: this ramp writes nothing: its last entry 5 is below its first "
     "entry 10 [-Wempty-ramp]\n"
     "p010 005  00 00 00 00 00 00\n"
     "     ^\n"
     "t.scene:36:2: warning: this ramp writes nothing: entries 300..400 lie outside 0..255 "
     "[-Wempty-ramp]\n"
     "p300 400  00 00 00 00 00 00\n"
     " ^~~\n"
     "t.scene:37:1: warning: palette entry 0 is 5,0,0, not black: the smoke fades only down "
     "to entries 0..2, so the screen keeps a glow that never goes [-Wpalette]\n"
     "p000 000  05 05 00 00 00 00\n"
     "^\n"
     "t.scene:38:14: warning: colour 70 is above 63: the screen keeps its low 6 bits, 6 "
     "[-Wcolour-range]\n"
     "p200 255  00 70 00 63 00 63\n"
     "             ^~\n"},
    {"EntryTwoFiftyFiveBlack", kHead + kCentreDot,
     "t.scene: warning: no p line sets palette entry 255, the colour of fresh dots: it stays "
     "black and the dots are invisible [-Wpalette]\n"},
    {"ObjectsWithoutPictureOrDuration",
     "m 1\ntsx 10\ntsy 08\nhy 080\nos 3\nol 1  010\nod 1\n" + kCentreDot + "od 2\n" +
         rows(25, "|") + "od 4\n" + kCentreDot + kPalette,
     "t.scene:5:4: warning: object 2 takes part in the show but has no duration (no ol 2 "
     "line): it is shown for one frame [-Wduration]\n"
     "os 3\n"
     "   ^\n"
     "t.scene:5:4: warning: object 3 takes part in the show but has no picture (no od 3 line) "
     "[-Wpicture]\n"
     "os 3\n"
     "   ^\n"
     "t.scene:5:4: warning: object 3 takes part in the show but has no duration (no ol 3 "
     "line): it is shown for one frame [-Wduration]\n"
     "os 3\n"
     "   ^\n"
     "t.scene:33:4: warning: the picture of object 2 has no dots: nothing is drawn while it "
     "is shown [-Wpicture]\n"
     "od 2\n"
     "   ^\n"
     "t.scene:59:4: warning: object 4 has a picture but never shows: the object count is 3 "
     "[-Wobject-count]\n"
     "od 4\n"
     "   ^\n"},
    {"NoModeNoCountNoSkew", kPalette,
     "t.scene: warning: no 'm 1' line: the render mode stays none, nothing is drawn and no "
     "picture is read [-Wrender-mode]\n"
     "t.scene: warning: no os line: the object count stays 0, and only object 1 is shown "
     "[-Wobject-count]\n"
     "t.scene: warning: object 1 takes part in the show but has no duration (no ol 1 line): "
     "it is shown for one frame [-Wduration]\n"
     "t.scene: warning: no tsx line: the X skew stays 1/10, so the scene is drawn at a tenth "
     "of its size (tsx 10 is full size) [-Wskew]\n"
     "t.scene: warning: no tsy line: the Y skew stays 1/10, so the scene is drawn at a tenth "
     "of its size (tsy 10 is full size) [-Wskew]\n"},
    {"PolygonsMode", kQuiet + "m 2\n",
     "t.scene:35:3: warning: the render mode is POLYGONS: nothing is drawn (only 'm 1', DOT, "
     "draws dots) [-Wrender-mode]\n"
     "m 2\n"
     "  ^\n"},
    {"DotsOffScreenAtSomeAngles",
     "m 1\ntsx 10\ntsy 08\nhy 040\nos 1\nir 001\nol 1  010\nod 1\n" + rows(12, "|") +
         "|.........................|\n" + rows(12, "|") + kPalette,
     "t.scene:8:1: warning: dots of object 1 fall off the screen at 145 of the 256 angles the "
     "rotation reaches, past the top (y down to -64, drawn from 6): move it with hx/hy or "
     "shrink it with tsx/tsy [-Woffscreen]\n"
     "od 1\n"
     "^\n"},
    {"PictureMarginAndLongRows",
     "m 1\ntsx 10\ntsy 08\nhy 080\nos 1\nol 1  010\nod 1\n" + rows(12, "|") +
         ".            .            |\n|            .            | . .\n" + rows(11, "|") +
         kPalette,
     "t.scene:20:1: warning: a full stop in column 1 is not a dot: column 1 of a picture row "
     "is its margin, and the picture's 25 columns are columns 2 to 26 [-Wpicture-columns]\n"
     ".            .            |\n"
     "^\n"
     "t.scene:21:27: warning: full stops after column 26 are not dots: a picture has 25 "
     "columns, columns 2 to 26 of its rows [-Wpicture-columns]\n"
     "|            .            | . .\n"
     "                          ^\n"},
    {"SignsAndLeftoversInFields", kQuiet + "ip -2\nsr 1\nhx 160 and a comment\nhx 16\n",
     "t.scene:35:4: warning: pitch increment reads -318: columns 4-6 hold \"-2\\n\", not 3 "
     "digits; did you mean 'ip 254'? [-Wfield]\n"
     "ip -2\n"
     "   ^~~\n"
     "ip 254\n"
     "t.scene:36:4: warning: start roll reads -328: columns 4-6 hold \"1\\n\\0\", not 3 "
     "digits (the line ends inside the field); did you mean 'sr 001'? [-Wfield]\n"
     "sr 1\n"
     "   ^~~\n"
     "sr 001\n"
     "t.scene:38:4: warning: screen offset X reads 122: columns 4-6 hold \"16\\n\", not 3 "
     "digits; did you mean 'hx 016'? [-Wfield]\n"
     "hx 16\n"
     "   ^~~\n"
     "hx 016\n"},
    {"LeftoversAndLongLines",
     kQuiet + "ol 1  010 with a comment\nol 1 1\n# " + std::string(130, '-') + "\n",
     "t.scene:36:7: warning: duration reads -4280: columns 7-9 hold \"\\n\\0000\", not 3 "
     "digits (the line ends inside the field, where an earlier, longer line left characters); "
     "did you mean 'ol 1  001'? [-Wfield]\n"
     "ol 1 1\n"
     "      ^~~\n"
     "ol 1  001\n"
     "t.scene:37:128: warning: this line is longer than 128 characters: the show reads its "
     "rest as the next line [-Wlong-line]\n"
     "# "
     "---------------------------------------------------------------------------------------------"
     "---------------------------------\n"
     "                                                                                        "
     "                                       ^\n"},
    {"ProseThatRunsAsCommands",
     kQuiet + "speed it up a little\nhere is my ring\nis this right\nzoom in a bit\n",
     "t.scene:35:1: warning: this line reads like a comment, but its first letter makes it a "
     "command: start pitch = 5804; start comments with '#' [-Wcomment]\n"
     "speed it up a little\n"
     "^\n"
     "# speed it up a little\n"
     "t.scene:36:1: warning: this line reads like a comment, but its first letter makes it a "
     "command: it prints the screen offsets; start comments with '#' [-Wcomment]\n"
     "here is my ring\n"
     "^\n"
     "# here is my ring\n"
     "t.scene:38:1: warning: this line reads like a comment, but its first letter makes it a "
     "command: morph periods = 691; start comments with '#' [-Wcomment]\n"
     "zoom in a bit\n"
     "^\n"
     "# zoom in a bit\n"},
    {"PictureCutShortByTheEnd",
     "m 1\ntsx 10\ntsy 08\nhy 080\nos 1\nol 1  010\n" + kPalette +
         "od 1\n|            .            |\n",
     "t.scene:9:1: warning: the script ends after 1 of the 25 rows of object 1's picture "
     "[-Wpicture-rows]\n"
     "od 1\n"
     "^\n"},
};

// The case's name, not its bytes, in test listings.
void PrintTo(const CheckCase& example, std::ostream* out) {
    *out << example.name;
}

// Each table entry runs as a test of its own, so one failing case does not hide the next and a
// single case can be picked by name.
class SceneCheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(SceneCheckTable, GivesExactlyTheseDiagnostics) {
    const CheckCase& example = GetParam();
    script_test::TempScript script(example.script, "t.scene");
    // Capturing has to start before the check and end after it. Some commands, such as h, print in
    // the show, and the checker must run them without a word on the console.
    testing::internal::CaptureStdout();
    const SceneCheck check = checkScene(script.path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // However many warnings a script earns, they alone do not count as a stop.
    EXPECT_EQ(check.stopStatus, 0);
    // The name t.scene in this text comes from diagnosticsOf, not from the path that was checked,
    // so the expected strings do not depend on where the script lies.
    EXPECT_EQ(diagnosticsOf(check), example.diagnostics);
}

INSTANTIATE_TEST_SUITE_P(Scripts, SceneCheckTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             // GoogleTest refuses duplicate names and names with spaces or
                             // punctuation, so a new case needs a plain, unused one. Without this
                             // function the cases would be known by their index.
                             return info.param.name;
                         });

TEST(SceneCheck, BundledScenesGiveNoDiagnostics) {
    // Only the directory itself is searched, not its subdirectories. The order of entries is
    // unspecified, which is why each failure names the path.
    for (const auto& entry : std::filesystem::directory_iterator(kSourceDirectory / "examples")) {
        if (entry.path().extension() != ".scene") continue;
        const SceneCheck check = checkScene(entry.path().c_str());
        EXPECT_EQ(check.stopStatus, 0) << entry.path();
        EXPECT_EQ(diagnosticsOf(check), "") << entry.path();
    }
}

std::string pictureWithDots(int dots) {
    std::string text = "m 1\nos 1\nod 1\n";
    for (int row = 0; row < 25; ++row) {
        // The bar fills the margin in column 1, which is not part of the picture; the dots start
        // in column 2.
        std::string line = "|";
        // dots goes down once for each column and may fall below zero; from then on the test
        // against 0 yields spaces.
        for (int column = 0; column < 25; ++column, --dots) line += dots > 0 ? '.' : ' ';
        text += line + "\n";
    }
    return text;
}

TEST(SceneCheck, StopsAsTheShowWould) {
    {
        script_test::TempScript script(pictureWithDots(292));
        const SceneCheck check = checkScene(script.path.c_str());
        EXPECT_EQ(check.stopStatus, 5);
        EXPECT_EQ(check.stopLine, 15);  // the row with the 292nd full stop
        // stopMessage is ready to print, with path and line in front; check.stop.message holds the
        // bare sentence.
        EXPECT_EQ(check.stopMessage, script.path.string() + ":15: object 1 has more than 291 dots");
    }
    {
        script_test::TempScript script("m 1\nod 0\n|            .\n");
        const SceneCheck check = checkScene(script.path.c_str());
        EXPECT_EQ(check.stopStatus, 5);
        EXPECT_EQ(check.stopLine, 3);
        EXPECT_EQ(check.stopMessage, script.path.string() + ":3: object number 0 is outside 1..9");
    }
    {
        // The path is built from the source directory, so the result does not depend on where the
        // tests are started.
        const std::string missing = (kSourceDirectory / "no-such.scene").string();
        const SceneCheck check = checkScene(missing.c_str());
        EXPECT_EQ(check.stopStatus, 6);
        EXPECT_EQ(check.stopLine, 0);
        EXPECT_EQ(check.stopMessage,
                  "cannot open script '" + missing + "': No such file or directory");
        // Nothing was read, so the checker must not go on to complain about missing commands.
        EXPECT_TRUE(check.warnings.empty());
    }
}

TEST(SceneCheck, AcceptsAPictureOfExactly291Dots) {
    // The largest picture allowed, the other side of the limit from the 292 dots above. Only the
    // status is compared, because this script has no skew or palette lines and so draws warnings.
    script_test::TempScript script(pictureWithDots(291));
    EXPECT_EQ(checkScene(script.path.c_str()).stopStatus, 0);
}

TEST(SceneCheck, PictureWithABadNumberAndNoDotsIsAWarningNotAStop) {
    // The same start as the script that stops above, but the row has no full stop, so nothing has
    // to be stored under object number 0.
    script_test::TempScript script("m 1\nod 0\n|\n");
    const SceneCheck check = checkScene(script.path.c_str());
    EXPECT_EQ(check.stopStatus, 0);
    const auto warning =
        std::find_if(check.warnings.begin(), check.warnings.end(),
                     [](const SceneDiagnostic& diagnostic) { return diagnostic.line == 2; });
    // Has to end the test when nothing was found, as the next statement dereferences the iterator.
    ASSERT_NE(warning, check.warnings.end());
    EXPECT_EQ(warning->message,
              "object number 0 is outside 1..9: the picture is read but stored nowhere (a dot in "
              "it stops the show)");
}

// Counts the entries of /proc/self/fd, so it needs Linux. The descriptor that the iteration itself
// opens is counted too; it is there on each call, so compare two results and do not read one as an
// exact number.
int openFileCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A checker called again and again (as an editor loop does) gives the same answer, closes
// every script it opens, and leaves the console to the show.
TEST(SceneCheck, RepeatedChecksInOneProcess) {
    // 300 dots are over the limit, so this script ends early with a stop, while the other is read
    // to its end with a warning. Both ways out have to close the file.
    script_test::TempScript stopping(pictureWithDots(300));
    script_test::TempScript warned("iy 2\n");
    // Taken after both scripts exist and before the first check, so the difference at the end
    // comes from the checks alone.
    const int filesBefore = openFileCount();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(checkScene(stopping.path.c_str()).stopStatus, 5);
        const SceneCheck check = checkScene(warned.path.c_str());
        ASSERT_FALSE(check.warnings.empty());
    }
    // A descriptor left open by each check would add 400 here: 200 rounds with two checks each.
    EXPECT_EQ(openFileCount(), filesBefore);
    // Reads a line through the show's own reader afterwards. Its printed text must be back, which
    // fails if the checker leaves the console silenced.
    const script_test::ReadResult shown = script_test::readScriptText("ir 002\n");
    EXPECT_EQ(shown.output, "Roll  increment :2\nPress any key to begin.\n\n");
}

// The form of one diagnostic, plain and in colour: location, severity, name, the script
// line with its control bytes escaped, the caret and tildes under the range, the fix-it.
struct FormatCase {
    const char* name;
    SceneDiagnostic diagnostic;
    // Not part of the diagnostic: the test passes it to setDiagnosticColour before formatting.
    bool colour;
    std::string text;
};

// Columns count from 1 and endColumn is included, so 7 to 9 draws a caret and two tildes. The
// message is just "m", which keeps the expected texts short. An empty fixit prints no suggestion
// line.
SceneDiagnostic atLine(int line, int column, int endColumn, std::string source,
                       std::string fixit = {}, const char* name = "field") {
    SceneDiagnostic diagnostic;
    diagnostic.line = line;
    diagnostic.column = column;
    diagnostic.endColumn = endColumn;
    diagnostic.message = "m";
    diagnostic.sourceLine = std::move(source);
    diagnostic.name = name;
    diagnostic.fixit = std::move(fixit);
    return diagnostic;
}

SceneDiagnostic stopAt(int line, int column, std::string source) {
    // Start and end column are the same, so only a caret is drawn. The empty name leaves out the
    // bracketed -W part, which belongs to warnings.
    SceneDiagnostic stop = atLine(line, column, column, std::move(source), {}, "");
    stop.severity = DiagnosticSeverity::error;
    return stop;
}

TEST(SceneCheck, DiagnosticFormat) {
    // Keeps its default position, so the formatter prints the file name with no line or column and
    // shows no source line.
    SceneDiagnostic scene;
    scene.message = "no tsx line";
    scene.name = "skew";
    // The escape byte sits in the source line, the fix-it and, below, the message, because each of
    // the three can repeat script text and each must be escaped on its own.
    SceneDiagnostic quoting = atLine(1, 1, 1, "IR 0\x1b[2J", "ir 0\x1b[2J", "near-command");
    quoting.message = "did you mean 'ir 0\x1b[2J'?";
    SceneDiagnostic unopened = stopAt(0, 0, "");
    unopened.message = "cannot open script 'x': No such file or directory";
    // In the escape case the field starts at column 8, after 7 characters. The escape byte is
    // shown as the 4 characters \x1b, so the caret moves 3 further and gets 10 blanks in front. A
    // tab is copied into the caret line so that both lines shift alike. The zero-byte string is
    // built with its length, 6, since the literal would otherwise end at the zero; that byte is
    // shown as a blank.
    const FormatCase cases[] = {
        {"tab kept", atLine(4, 7, 9, "ol 1\t150", "ol 1  150"), false,
         "a.scene:4:7: warning: m [-Wfield]\nol 1\t150\n    \t ^~~\nol 1  150\n"},
        {"whole scene", scene, false, "a.scene: warning: no tsx line [-Wskew]\n"},
        {"escapes keep the caret", atLine(1, 8, 10, "ir \x1b[2J002"), false,
         "a.scene:1:8: warning: m [-Wfield]\nir \\x1b[2J002\n          ^~~\n"},
        {"zero bytes and a field past the end", atLine(2, 7, 9, std::string("w 1\0 1", 6)), false,
         "a.scene:2:7: warning: m [-Wfield]\nw 1  1\n      ^~~\n"},
        {"stop", stopAt(14, 18, "|..."), false,
         "a.scene:14:18: error: m\n|...\n                 ^\n"},
        {"a message quoting the script", quoting, false,
         "a.scene:1:1: warning: did you mean 'ir 0\\x1b[2J'? [-Wnear-command]\nIR 0\\x1b[2J\n^\n"
         "ir 0\\x1b[2J\n"},
        {"stop without a line", unopened, false,
         "smokedots: error: cannot open script 'x': No such file or directory\n"},
        {"warning in colour", atLine(3, 4, 6, "iy 2", "iy 002"), true,
         "\x1b[01m\x1b[Ka.scene:3:4:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning:\x1b[m\x1b[K m "
         "[\x1b[01;35m\x1b[K-Wfield\x1b[m\x1b[K]\niy 2\n   \x1b[01;35m\x1b[K^~~\x1b[m\x1b[K\n"
         "\x1b[32m\x1b[Kiy 002\x1b[m\x1b[K\n"},
        {"error in colour", stopAt(2, 1, "|."), true,
         "\x1b[01m\x1b[Ka.scene:2:1:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:\x1b[m\x1b[K m\n|.\n"
         "\x1b[01;31m\x1b[K^\x1b[m\x1b[K\n"},
    };
    for (const FormatCase& example : cases) {
        // The setting holds until the next call, so each case sets it, plain ones included.
        setDiagnosticColour(example.colour);
        EXPECT_EQ(formatDiagnostic("a.scene", example.diagnostic), example.text) << example.name;
    }
    // The tests that compare plain text through formatDiagnostic would fail if colour stayed on.
    setDiagnosticColour(false);
    // Only the first line of a diagnostic, without the source line, the caret or a final newline.
    EXPECT_EQ(diagnosticHeadline("ab.scene", stopAt(40, 3, "os 0")), "ab.scene:40:3: error: m");
    // A count of 0 takes the plural, and the summary is empty only when both counts are 0.
    EXPECT_EQ(diagnosticSummary(1, 0), "1 warning, 0 errors");
    EXPECT_EQ(diagnosticSummary(2, 1), "2 warnings, 1 error");
    EXPECT_EQ(diagnosticSummary(0, 0), "");
    EXPECT_EQ(jsonString("a\"\\\n\x1b\xff\xc3\xa9"), "\"a\\\"\\\\\\u000a\\u001b\\ufffd\xc3\xa9\"");
}

// Silenced warnings are neither kept nor counted; the others stay.
TEST(SceneCheck, SilencedWarnings) {
    // The short field in 'iy 2' gives the one warning named field; the others come from commands
    // the script lacks.
    script_test::TempScript script("m 1\niy 2\n");
    silenceWarnings({"field"});
    const SceneCheck silenced = checkScene(script.path.c_str());
    // The list is kept between checks, so it has to be emptied before the second one, and for the
    // tests that run later.
    silenceWarnings({});
    const SceneCheck all = checkScene(script.path.c_str());
    EXPECT_EQ(all.warningCount, silenced.warningCount + 1);
    // Holds because there are far fewer warnings than the limit; past it, the count goes on rising
    // while the list does not.
    EXPECT_EQ(static_cast<std::int64_t>(silenced.warnings.size()), silenced.warningCount);
    for (const SceneDiagnostic& warning : silenced.warnings) EXPECT_NE(warning.name, "field");
}

// A check that keeps its warnings (the page's, --watch's) keeps the first kKeptWarnings and
// says how many more there were; the streaming check hands every one on.
TEST(SceneCheck, KeptWarningsAreBounded) {
    std::string text;
    // Blanks in columns 4 and 5 are not digits, so each line earns a field warning, which puts the
    // total at least 50 over the limit.
    for (std::size_t i = 0; i < kKeptWarnings + 50; ++i) text += "ir   1\n";
    script_test::TempScript script(text);
    const SceneCheck kept = checkScene(script.path.c_str());
    // The extra entry is the note about the warnings that were dropped. It stands first in the
    // list and has no line.
    ASSERT_EQ(kept.warnings.size(), kKeptWarnings + 1);
    // Greater, not equal: the commands this script lacks add warnings beyond one for each line.
    EXPECT_GT(kept.warningCount, static_cast<std::int64_t>(kKeptWarnings) + 50);
    const SceneDiagnostic& more = kept.warnings.front();
    EXPECT_EQ(more.line, 0);
    // The number is the total less those kept. The note itself is not counted as a warning.
    EXPECT_EQ(more.message,
              std::to_string(kept.warningCount - static_cast<std::int64_t>(kKeptWarnings)) +
                  " more warnings found and not kept");
    std::int64_t handed = 0;
    // The callback is a plain function pointer with a context pointer, so the lambda may capture
    // nothing and reaches the counter through the void pointer. The counter has to live until the
    // call returns.
    const SceneCheck streamed = checkSceneStreaming(
        script.path.c_str(),
        {[](void* count, const SceneDiagnostic&) { ++*static_cast<std::int64_t*>(count); },
         &handed});
    EXPECT_TRUE(streamed.warnings.empty());
    // The streaming check has no limit and so no note to add: the number handed over equals the
    // full count, not one more.
    EXPECT_EQ(handed, kept.warningCount);
    EXPECT_EQ(streamed.warningCount, kept.warningCount);
}

// A stop is an error at the line and the column of the full stop that caused it.
TEST(SceneCheck, StopIsAnErrorAtItsColumn) {
    // The bar is column 1, the x column 4 and the full stop column 7. The x is no dot, so it does
    // not cause the stop.
    script_test::TempScript script("m 1\nod 0\n|  x  .\n");
    const SceneCheck check = checkScene(script.path.c_str());
    ASSERT_EQ(check.stopStatus, 5);
    EXPECT_EQ(check.stop.line, 3);
    EXPECT_EQ(check.stop.column, 7);
    EXPECT_EQ(check.stop.message, "object number 0 is outside 1..9");
    EXPECT_EQ(check.stop.severity, DiagnosticSeverity::error);
}

// Small scenes and their explanations: a bar that spins; colours past 63 as the screen
// shows them, a one-dot picture, and the row whose dot stops the show.
TEST(SceneExplain, SmallSceneTranscripts) {
    struct Case {
        const char* name;  // NAME.scene and NAME.transcript in tests/data
        // 0 stands for a scene that is explained to its end, and its stop line is then 0 too.
        int stopStatus;
        int stopLine;
    } cases[] = {{"explain", 0, 0}, {"explain_stop", 5, 33}};
    for (const Case& c : cases) {
        const std::filesystem::path data = kSourceDirectory / "tests/data";
        const std::filesystem::path scene = data / (std::string(c.name) + ".scene");
        const SceneExplanation explanation = explainScene(scene.c_str());
        EXPECT_EQ(explanation.stopStatus, c.stopStatus) << c.name;
        EXPECT_EQ(explanation.stop.line, c.stopLine) << c.name;
        // The whole text is compared, so a change in the explanation's wording needs new
        // transcripts. For the scene that stops, the transcript also fixes what is still
        // explained.
        EXPECT_EQ(explanation.text,
                  script_test::readFile(data / (std::string(c.name) + ".transcript")))
            << c.name;
    }
}

}  // namespace
