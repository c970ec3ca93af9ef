// The script reader and its setting commands: the summary line each command prints, the
// setting it changes, and the lines it ignores.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script_test_support.h"

namespace {

using script_test::kStartPrompt;
using script_test::readScriptText;

// Each table row is written to a temporary script, read into a fresh scene and judged twice: by
// the exact text printed and by a predicate on the scene. The predicate defaultsKept serves rows
// whose line must change nothing. The ScriptReader tests take what the table does not hold: a line
// built longer than one read delivers, and failures that end the process and so need a child
// process or the built program. No scene passes from one case to the next, so the order of the
// rows has no effect.
struct CommandCase {
    // GoogleTest appends this to the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Reaches the file byte for byte, since the helper writes in binary mode; carriage returns and
    // Ctrl-Z arrive at the reader as given here.
    std::string script;
    std::string printed;  // before the closing prompt
    // Looks at the scene after the last line was read. A row that tests one setting says nothing
    // about the others.
    std::function<bool(const Scene&)> holds;
};

// Morph periods and skews are compared with a fresh SceneSettings, so they follow a changed
// default. The other values are spelled out, such as the screen offsets 160 and 100, and must be
// edited here when a default changes. The palette and the object slots are not looked at.
bool defaultsKept(const Scene& scene) {
    const SceneSettings defaults;
    const SceneSettings& s = scene.settings;
    return s.morphPeriods == defaults.morphPeriods && s.xSkew == defaults.xSkew &&
           s.ySkew == defaults.ySkew && s.pitch == 0 && s.yaw == 0 && s.roll == 0 &&
           s.pitchIncrement == 0 && s.yawIncrement == 0 && s.rollIncrement == 0 &&
           s.screenOffsetX == 160 && s.screenOffsetY == 100 && s.windShift == 0 &&
           s.objectCount == 0 && s.renderMode == RenderMode::none;
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* stream) {
    *stream << c.name;
}

class SettingCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(SettingCommand, PrintsItsLineAndChangesItsSetting) {
    const CommandCase& c = GetParam();
    const auto result = readScriptText(c.script);
    // The comparison is exact, so an ignored line must print nothing at all. The prompt is
    // expected even after an empty script.
    EXPECT_EQ(result.output, c.printed + kStartPrompt);
    // Both checks are EXPECT, so a wrong line of text does not hide a wrong setting.
    EXPECT_TRUE(c.holds(*result.scene));
}

// Fields are read by column, each character counting as its code minus 48: "iy 255" gives 2 * 100
// + 5 * 10 + 5. Wind prints both fields but stores one offset, X + 320 * Y, so 2 and 1 give 322.
// Object numbers start at 1, so object 2 is slot[1]. A z line echoes what follows its first letter
// before its summary; without a line feed the two run together.
const CommandCase kCommandCases[] = {
    {"RollIncrement", "ir 002\n", "Roll  increment :2\n",
     [](const Scene& s) { return s.settings.rollIncrement == 2; }},
    {"YawIncrement", "iy 255\n", "Yaw   increment :255\n",
     [](const Scene& s) { return s.settings.yawIncrement == 255; }},
    {"PitchIncrement", "ip 001\n", "Pitch increment :1\n",
     [](const Scene& s) { return s.settings.pitchIncrement == 1; }},
    {"Roll", "sr 064\n", "Roll :64\n", [](const Scene& s) { return s.settings.roll == 64; }},
    {"Yaw", "sy 128\n", "Yaw  :128\n", [](const Scene& s) { return s.settings.yaw == 128; }},
    {"Pitch", "sp 010\n", "Pitch:10\n", [](const Scene& s) { return s.settings.pitch == 10; }},
    {"ScreenOffsetX", "hx 100\n", "Screen offsets      X:100       Y:100\n",
     [](const Scene& s) { return s.settings.screenOffsetX == 100; }},
    {"ScreenOffsetY", "hy 080\n", "Screen offsets      X:160       Y:80\n",
     [](const Scene& s) { return s.settings.screenOffsetY == 80; }},
    {"ScreenOffsetWithoutAxisPrintsUnchanged", "hq 123\n",
     "Screen offsets      X:160       Y:100\n", defaultsKept},
    {"Wind", "w 002 001\n", "Wind shift   X:2       Y:1\n",
     [](const Scene& s) { return s.settings.windShift == 322; }},
    // 10 + 320 * 999 wraps in 16 bits to -7990.
    {"WindWraps", "w 010 999\n", "Wind shift   X:10       Y:999\n",
     [](const Scene& s) { return s.settings.windShift == -7990; }},
    {"DotMode", "m 1\n", "3d mode:DOT\n",
     [](const Scene& s) { return s.settings.renderMode == RenderMode::dot; }},
    {"PolygonMode", "m 2\n", "3d mode:POLYGONS\n",
     [](const Scene& s) { return s.settings.renderMode == RenderMode::polygons; }},
    {"UnknownModeIgnored", "m 3\n", "", defaultsKept},
    {"ObjectCount", "os 3\n", "Number of objects:3\n",
     [](const Scene& s) { return s.settings.objectCount == 3; }},
    {"SecondObjectCountWins", "os 3\nos 5\n", "Number of objects:3\nNumber of objects:5\n",
     [](const Scene& s) { return s.settings.objectCount == 5; }},
    {"Duration", "ol 2  100\n", "Duration of object 2    :100\n",
     [](const Scene& s) { return s.objects.slot[1].duration == 100; }},
    {"DurationOfObjectNine", "ol 9  007\n", "Duration of object 9    :7\n",
     [](const Scene& s) { return s.objects.slot[8].duration == 7; }},
    {"DurationOfObjectZeroReportedButStoredNowhere", "ol 0  100\n",
     "Duration of object 0    :100\n",
     [](const Scene& s) {
         // Object n is kept in slot[n - 1], so 0 has no slot. The loop searches all slots, since
         // the value could have landed in a wrong one, and relies on zero durations in a fresh
         // scene.
         for (const SceneObject& object : s.objects.slot) {
             if (object.duration != 0) return false;
         }
         return true;
     }},
    {"XSkew", "tsx 10\n", "X skew :10/10\n", [](const Scene& s) { return s.settings.xSkew == 10; }},
    {"YSkew", "tsy 05\n", "Y skew :5/10\n", [](const Scene& s) { return s.settings.ySkew == 5; }},
    {"SkewWithoutAxisIgnored", "tsz 10\n", "", defaultsKept},
    {"TLineWithoutSIgnored", "txx 10\n", "", defaultsKept},
    {"MorphPeriods", "z 16\n", " 16\nPeriods of time for object morphs:16\n",
     [](const Scene& s) { return s.settings.morphPeriods == 16; }},
    {"MorphPeriodsEchoesRestOfLine", "zz08 frames per morph\n",
     "z08 frames per morph\nPeriods of time for object morphs:8\n",
     [](const Scene& s) { return s.settings.morphPeriods == 8; }},
    {"MorphPeriodsOnLastLineWithoutLineFeed", "z 20 end",
     " 20 endPeriods of time for object morphs:20\n",
     [](const Scene& s) { return s.settings.morphPeriods == 20; }},
    // Three spaces: (32 - 48) * 111.
    {"SpacesInAField", "ir    \n", "Roll  increment :-1776\n",
     [](const Scene& s) { return s.settings.rollIncrement == -1776; }},
    // 5, line feed, zero byte: 500 + (10 - 48) * 10 + (0 - 48).
    {"NoLeadingZeros", "sr 5\n", "Roll :72\n",
     [](const Scene& s) { return s.settings.roll == 72; }},
    {"UnknownIncrementAxisIgnored", "ix 005\n", "", defaultsKept},
    {"UnknownAngleAxisIgnored", "sq 005\n", "", defaultsKept},
    {"UnknownObjectSettingIgnored", "ox 5  005\n", "", defaultsKept},
    {"CommentsAndBlankLinesIgnored", "# a comment\n\n   ir 002\nQ\nIR 002\n", "", defaultsKept},
    {"PaletteLinePrintsNothing", "p000 063  00 63 00 63 00 63\n", "",
     [](const Scene& s) { return s.palette.red[63] == 63; }},
    {"EmptyScript", "", "", defaultsKept},
    {"LaterLineOverwrites", "ir 002\nir 007\n", "Roll  increment :2\nRoll  increment :7\n",
     [](const Scene& s) { return s.settings.rollIncrement == 7; }},
    // The line buffer keeps what a longer earlier line left behind the zero byte: the
    // Y field of the short wind line reads the zero byte, then '8' and '9'.
    // The shift, 1 + 320 * -4711, wraps to -191.
    {"FieldPastLineEndReadsEarlierLine", "# 3456789\nw 001\n", "Wind shift   X:1       Y:-4711\n",
     [](const Scene& s) { return s.settings.windShift == -191; }},
    {"CarriageReturnsDropped", "ir\r 0\r02\r\nsr 003\r\n", "Roll  increment :2\nRoll :3\n",
     [](const Scene& s) { return s.settings.rollIncrement == 2 && s.settings.roll == 3; }},
    {"CtrlZEndsTheScript", "ir 002\n\x1aiy 005\nsr 001\n", "Roll  increment :2\n",
     [](const Scene& s) { return s.settings.yawIncrement == 0 && s.settings.roll == 0; }},
};

// Gives names such as Lines/SettingCommand.PrintsItsLineAndChangesItsSetting/Wind, so a filter can
// pick a row by name instead of by its index.
INSTANTIATE_TEST_SUITE_P(Lines, SettingCommand, testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptReader, LongLineIsHandledAsSeveralLines) {
    // The 129th character starts a line of its own, here a roll increment.
    const std::string script = "#" + std::string(127, '-') + "ir 004\n";
    const auto result = readScriptText(script);
    // If the '#' covered the whole text, only the prompt would appear.
    EXPECT_EQ(result.output, std::string("Roll  increment :4\n") + kStartPrompt);
}

// The reader ends the process here, so the call runs in the child process of a death test. The
// pattern is matched against standard error, and its anchors leave no room for further text.
TEST(ScriptReader, MissingScriptEndsWithStatusSixAndSaysWhy) {
    Scene scene;
    EXPECT_EXIT(readScript("/nonexistent/dir/gone.scene", scene), testing::ExitedWithCode(6),
                "^smokedots: cannot open script '/nonexistent/dir/gone.scene': No such file or "
                "directory\n$");
}

// The path exists this time, so the reason differs while the status stays 6. Without anchors the
// pattern may match anywhere in standard error.
TEST(ScriptReader, DirectoryAsScriptEndsWithStatusSix) {
    Scene scene;
    EXPECT_EXIT(readScript("/tmp", scene), testing::ExitedWithCode(6),
                "cannot open script '/tmp': Is a directory");
}

// The death tests look at standard error alone, so this one runs the built program with each
// stream sent to its own file. Empty output also rules out the start prompt.
TEST(ScriptReader, MissingScriptPrintsNothingOnStandardOutput) {
    const auto run = script_test::runProgram("/nonexistent/gone.scene");
    EXPECT_EQ(run.exitStatus, 6);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors,
              "smokedots: cannot open script '/nonexistent/gone.scene': No such file or "
              "directory\n");
}

}  // namespace
