// Object pictures: dot positions and order, the row rules, the limits and their error
// lines, and pictures read while the render mode is not DOT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_lines.h"
#include "script_test_support.h"

namespace {

using script_test::kStartPrompt;
using script_test::readScriptText;
using script_test::runProgram;
using script_test::TempScript;

constexpr int kRows = 25;

// A picture row: position 0 is a margin, then the 25 picture columns.
std::string row(const std::string& columns) {
    return " " + columns + "\n";
}

// A full picture whose rows are given from the top; missing rows are empty.
std::string picture(std::vector<std::string> columns) {
    columns.resize(kRows);
    std::string text;
    for (const std::string& c : columns) text += row(c);
    return text;
}

// What the reader echoes for picture text: every row with an empty line after it.
std::string echo(const std::string& pictureText) {
    std::string text;
    for (char c : pictureText) {
        text += c;
        if (c == '\n') text += '\n';
    }
    return text;
}

std::string dotCountLine(int object, int dots) {
    return "Number of dots in object " + std::to_string(object) + "     :" + std::to_string(dots) +
           "\n";
}

// A picture with the given number of dots, filled row by row.
std::string pictureWithDots(int dots) {
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) {
        const int here = std::min(dots, 25);
        rows.push_back(std::string(static_cast<std::size_t>(here), '.'));
        dots -= here;
    }
    return picture(rows);
}

TEST(ObjectPicture, DotsTakeGridPositionsInReadingOrder) {
    std::vector<std::string> rows(kRows);
    rows[0] = ".";                           // row 0, column 0
    rows[12] = "            .";              // row 12, column 12
    rows[24] = "                        .";  // row 24, column 24
    const std::string pictureText = picture(rows);
    const auto result = readScriptText("m 1\nod 1\n" + pictureText);
    EXPECT_EQ(result.output,
              "3d mode:DOT\n" + echo(pictureText) + dotCountLine(1, 3) + kStartPrompt);
    const SceneObject& object = result.scene->objects.slot[0];
    ASSERT_EQ(object.dotCount, 3);
    EXPECT_EQ(object.x[0], -120);
    EXPECT_EQ(object.y[0], 120);
    EXPECT_EQ(object.x[1], 0);
    EXPECT_EQ(object.y[1], 0);
    EXPECT_EQ(object.x[2], 120);
    EXPECT_EQ(object.y[2], -120);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(object.z[d], 0);
}

TEST(ObjectPicture, DotsWithinARowRunDownTheColumns) {
    const auto result = readScriptText("m 1\nod 9\n" + picture({"", ". ."}));
    const SceneObject& object = result.scene->objects.slot[8];
    ASSERT_EQ(object.dotCount, 2);
    EXPECT_EQ(object.x[0], -110);
    EXPECT_EQ(object.y[0], 120);
    EXPECT_EQ(object.x[1], -110);
    EXPECT_EQ(object.y[1], 100);
}

TEST(ObjectPicture, RowRulesForMarginShortRowsAndStaleBuffer) {
    // Row 0 is only "." (the margin); row 1 is long; row 2 is short and must not see row 1's
    // dots behind its end; other characters than a full stop are empty.
    const std::string pictureText =
        ".\n" + row(std::string(25, '.')) + " x.\n" + picture({}).substr(0, 22 * 2);
    const auto result = readScriptText("m 1\nod 2\n" + pictureText);
    const SceneObject& object = result.scene->objects.slot[1];
    EXPECT_EQ(object.dotCount, 26);
    EXPECT_EQ(object.x[25], -100);  // row 2
    EXPECT_EQ(object.y[25], 110);   // column 1
    EXPECT_EQ(result.output,
              "3d mode:DOT\n" + echo(pictureText) + dotCountLine(2, 26) + kStartPrompt);
}

TEST(ObjectPicture, TwoHundredNinetyOneDotsAreAccepted) {
    const auto result = readScriptText("m 1\nod 3\n" + pictureWithDots(291));
    EXPECT_EQ(result.scene->objects.slot[2].dotCount, 291);
    EXPECT_NE(result.output.find(dotCountLine(3, 291)), std::string::npos);
}

TEST(ObjectPicture, LongRowIsReadAsTwoRows) {
    // 140 full stops: 128 characters fill row 0, the other 12 and the line feed make row 1.
    // The picture then ends one physical line early, so the last line is a command again.
    std::string pictureText = std::string(140, '.') + "\n";
    for (int r = 2; r < kRows; ++r) pictureText += row("");
    const auto result = readScriptText("m 1\nod 1\n" + pictureText + "ir 005\n");
    const SceneObject& object = result.scene->objects.slot[0];
    ASSERT_EQ(object.dotCount, 25 + 11);
    EXPECT_EQ(object.x[25], -110);
    const std::string expectedEcho = std::string(128, '.') + "\n" + std::string(12, '.') + "\n\n" +
                                     echo(pictureText.substr(141));
    EXPECT_EQ(result.output, "3d mode:DOT\n" + expectedEcho + dotCountLine(1, 36) +
                                 "Roll  increment :5\n" + kStartPrompt);
}

TEST(ObjectPicture, PictureCutShortByEndOfScriptKeepsItsDots) {
    // The last row has no line feed, so its echo has no empty line after it.
    const auto result = readScriptText("m 1\nod 4\n ..\n .");
    EXPECT_EQ(result.scene->objects.slot[3].dotCount, 3);
    EXPECT_EQ(result.output, "3d mode:DOT\n ..\n\n .\n" + dotCountLine(4, 3) + kStartPrompt);
}

TEST(ObjectPicture, NotReadUnlessTheModeIsDot) {
    for (const char* mode : {"", "m 2\n"}) {
        SCOPED_TRACE(mode);
        // The rows are script lines: the one starting with a command letter acts.
        const auto result = readScriptText(std::string(mode) + "od 1\n ...\nir 003\n");
        EXPECT_EQ(result.scene->objects.slot[0].dotCount, 0);
        EXPECT_EQ(result.scene->settings.rollIncrement, 3);
        EXPECT_EQ(result.output.find(" ..."), std::string::npos);
        EXPECT_NE(result.output.find("Roll  increment :3\n"), std::string::npos);
    }
}

TEST(ObjectPicture, SecondPictureReplacesCountButKeepsOldDotsAndDuration) {
    const auto result =
        readScriptText("m 1\nol 1  050\nod 1\n" + picture({".....", "", "", "..."}) + "od 1\n" +
                       picture({"", "..."}));
    const SceneObject& object = result.scene->objects.slot[0];
    EXPECT_EQ(object.dotCount, 3);
    EXPECT_EQ(object.duration, 50);
    EXPECT_EQ(object.x[0], -110);  // new
    EXPECT_EQ(object.x[3], -120);  // left from the first picture
    EXPECT_EQ(object.y[3], 90);
}

TEST(ObjectPicture, NumberOutsideTableWithoutDotsChangesNothing) {
    const std::string pictureText = picture({"xx", " "});
    const auto result = readScriptText("m 1\nod 0\n" + pictureText);
    EXPECT_EQ(result.output,
              "3d mode:DOT\n" + echo(pictureText) + dotCountLine(0, 0) + kStartPrompt);
    for (const SceneObject& object : result.scene->objects.slot) EXPECT_EQ(object.dotCount, 0);
}

// The limits, through the real program: status 5, the rows up to the offending one echoed,
// one line on standard error that names the script line.
struct LimitCase {
    const char* name;
    std::string script;
    std::string errorLine;  // after "smokedots: PATH:"
    int rowsEchoed;
};

void PrintTo(const LimitCase& c, std::ostream* stream) {
    *stream << c.name;
}

class PictureLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(PictureLimit, EndsWithStatusFiveAfterEchoingTheRowsRead) {
    const LimitCase& c = GetParam();
    TempScript script(c.script, "limits.scene");
    const auto run = runProgram(script.path);
    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_EQ(run.errors, "smokedots: " + script.path.string() + ":" + c.errorLine + "\n");
    // The reader stops before any later text: no count line, no prompt.
    const std::size_t header = c.script.find("od");
    const std::size_t start = c.script.find('\n', header) + 1;
    std::string rows;
    std::size_t at = start;
    for (int r = 0; r < c.rowsEchoed; ++r) {
        const std::size_t end = c.script.find('\n', at);
        rows += c.script.substr(at, end - at) + "\n\n";
        at = end + 1;
    }
    EXPECT_EQ(run.output, "3d mode:DOT\n" + rows);
}

const LimitCase kLimitCases[] = {
    // The 292nd dot is the 17th of row 11, line 15 of the script.
    {"TooManyDots", "# 292 dots\nm 1\nod 1\n" + pictureWithDots(292),
     "15: object 1 has more than 291 dots", 12},
    {"ObjectNumberZero", "m 1\nod 0\n \n ..\n", "4: object number 0 is outside 1..9", 2},
    {"ObjectNumberLetter", "m 1\nod a\n.\n .\n", "4: object number 'a' is outside 1..9", 2},
    {"ObjectNumberMissing", "m 1\nod\n .\n", "3: object number (character code 0) is outside 1..9",
     1},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PictureLimit, testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectPicture, LimitStopIsADeathWithStatusFive) {
    TempScript script("m 1\nod 1\n" + pictureWithDots(300), "many.scene");
    Scene scene;
    EXPECT_EXIT(readScript(script.path.c_str(), scene), testing::ExitedWithCode(5),
                "many.scene:14: object 1 has more than 291 dots");
}

TEST(ObjectPicture, CalledDirectlyCountsLinesFromItsFirstRow) {
    TempScript script(pictureWithDots(292));
    PlatformTextFile* file = platformOpenTextFile(script.path.c_str());
    ASSERT_NE(file, nullptr);
    Scene scene;
    scene.settings.renderMode = RenderMode::dot;
    startScriptPosition(file, "direct.scene");
    EXPECT_EXIT(readObjectPicture(file, '1', scene), testing::ExitedWithCode(5),
                "direct.scene:12: object 1 has more than 291 dots");
}

}  // namespace
