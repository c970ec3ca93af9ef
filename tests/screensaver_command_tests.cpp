// The screensaver's command lines as Windows writes them, and its settings file read back
// whatever state it is in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/screensaver_command.h"
#include "platform/display/window/screensaver_input.h"

namespace {

// Runs the screensaver's command, settings and pointer rules on plain strings and numbers, without
// opening a window or a file. parseScreensaverCommand turns arguments into a mode and a window
// handle, or into the invalid mode with a reason. parseScreensaverSettings starts from galaxy at
// 70 frames a second and takes what it can use from the text, and formatScreensaverSettings must
// write text that it reads back unchanged for ordinary names.
struct CommandCase {
    std::vector<std::string> arguments;
    ScreensaverMode mode;
    std::uintptr_t window;
};

// A switch takes a slash or a dash, and its handle follows a colon or comes as the next argument.
// A handle may be hexadecimal, 0x2A being 2 * 16 + 10 = 42, and may reach 4294967295, the largest
// 32-bit value.
TEST(ScreensaverCommand, TheFormsWindowsUses) {
    const CommandCase cases[] = {
        {{}, ScreensaverMode::settings, 0},  // double-clicked in Explorer, "Configure"
        {{"/c"}, ScreensaverMode::settings, 0},
        {{"/c:1234"}, ScreensaverMode::settings, 1234},
        {{"/C", "99"}, ScreensaverMode::settings, 99},
        {{"/s"}, ScreensaverMode::show, 0},
        {{"/S"}, ScreensaverMode::show, 0},
        {{"-s"}, ScreensaverMode::show, 0},
        {{"/p", "1234"}, ScreensaverMode::preview, 1234},
        {{"/p:1234"}, ScreensaverMode::preview, 1234},
        {{"/P", "0x2A"}, ScreensaverMode::preview, 42},
        {{"/p", "4294967295"}, ScreensaverMode::preview, 0xFFFFFFFF},
    };
    for (const CommandCase& c : cases) {
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        const ScreensaverCommand command = parseScreensaverCommand(c.arguments);
        EXPECT_EQ(command.mode, c.mode) << shown << ": " << command.error;
        EXPECT_EQ(command.window, c.window) << shown;
    }
}

TEST(ScreensaverCommand, MistakesAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> cases = {
        {"/p"},                             // no handle
        {"/p", "window"},                   // not a number
        {"/p:"},                            // an empty handle
        {"/p", "0"},                        // no window
        {"/p", "-5"},                       // not a handle
        {"/p", "12x"},                      // trailing junk
        {"/p", "99999999999999999999999"},  // beyond any number
        {"/p", "4294967296"},               // beyond 32 bits
        {"/s", "1234"},                     // a show takes none
        {"/s:1234"},
        {"/x"},            // an unknown switch
        {"/save"},         // a word, not a switch
        {"galaxy.scene"},  // the program's own command line
        {"/"},
        {"/c", "1", "2"},  // too many
    };
    // Each row needs at least one argument: arguments[0] is read without a check, and an empty
    // list is a valid call for the settings.
    for (const std::vector<std::string>& arguments : cases) {
        const ScreensaverCommand command = parseScreensaverCommand(arguments);
        EXPECT_EQ(command.mode, ScreensaverMode::invalid) << arguments[0];
        EXPECT_FALSE(command.error.empty()) << arguments[0];
    }
}

struct SettingsCase {
    const char* name;
    std::string text;
    std::string scene;
    int framesPerSecond;
};

// Each field falls back by itself: an empty scene gives galaxy and keeps speed 35. A speed out of
// range gives 70, not the nearest allowed value, so 1001 does not become 1000.
TEST(ScreensaverSettings, FilesInAnyStateGiveAShow) {
    const SettingsCase cases[] = {
        {"empty", "", "galaxy", 70},
        {"written by us", "[screensaver]\r\nscene=rings\r\nspeed=35\r\n", "rings", 35},
        {"line feeds only", "[screensaver]\nscene=rings\nspeed=140", "rings", 140},
        {"byte order mark", "\xEF\xBB\xBF[screensaver]\r\nscene=rings\r\n", "rings", 70},
        {"spaces and case", "  [ScreenSaver]  \n  Scene =  C:\\My Scenes\\a.scene  \n",
         "C:\\My Scenes\\a.scene", 70},
        {"other section", "[other]\nscene=rings\nspeed=35\n", "galaxy", 70},
        {"comments and junk", "; note\n[screensaver]\n#x=1\njunk\nspeed=35\n", "galaxy", 35},
        {"empty scene", "[screensaver]\nscene=\nspeed=35\n", "galaxy", 35},
        {"unpaced refused", "[screensaver]\nspeed=0\n", "galaxy", 70},
        {"too fast", "[screensaver]\nspeed=1001\n", "galaxy", 70},
        {"fastest kept", "[screensaver]\nspeed=1000\n", "galaxy", 1000},
        {"not a number", "[screensaver]\nspeed=fast\n", "galaxy", 70},
        {"trailing junk", "[screensaver]\nspeed=35fps\n", "galaxy", 70},
        {"overflow", "[screensaver]\nspeed=99999999999999999999\n", "galaxy", 70},
        {"cut short", "[screensaver]\nscene=rin", "rin", 70},
        {"last one wins", "[screensaver]\nspeed=35\nspeed=140\n", "galaxy", 140},
    };
    for (const SettingsCase& c : cases) {
        const ScreensaverSettings settings = parseScreensaverSettings(c.text);
        EXPECT_EQ(settings.scene, c.scene) << c.name;
        EXPECT_EQ(settings.framesPerSecond, c.framesPerSecond) << c.name;
    }
}

TEST(ScreensaverSettings, WrittenAndReadBack) {
    // Each speed in the list must lie within the range the parser accepts, or it would be read
    // back as the default.
    for (const ScreensaverSpeed& speed : kScreensaverSpeeds) {
        const ScreensaverSettings written{"C:\\Users\\Zoë\\scènes\\ring.scene",
                                          speed.framesPerSecond};
        const std::string text = formatScreensaverSettings(written);
        // Compares the first line feed with the place just after the first carriage return, so
        // only the first line end is tested. A text without line ends fails too, since npos + 1
        // wraps to 0.
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "CR LF line ends";
        const ScreensaverSettings read = parseScreensaverSettings(text);
        EXPECT_EQ(read.scene, written.scene);
        EXPECT_EQ(read.framesPerSecond, written.framesPerSecond);
    }
}

// Written through unchanged, the CR LF would end the scene at rings and make speed=1 a line of its
// own. Without the two bytes the halves join into one odd name, and the speed stays 35.
TEST(ScreensaverSettings, AControlByteCannotForgeALine) {
    const ScreensaverSettings written{"rings\r\nspeed=1", 35};
    const ScreensaverSettings read = parseScreensaverSettings(formatScreensaverSettings(written));
    EXPECT_EQ(read.scene, "ringsspeed=1");
    EXPECT_EQ(read.framesPerSecond, 35);
    // Nothing is left of a name that is a lone line feed, and an empty scene reads as the default.
    EXPECT_EQ(parseScreensaverSettings(formatScreensaverSettings({"\n", 35})).scene, "galaxy");
}

}  // namespace

namespace {

// Each axis is judged by itself, with 4 pixels still allowed: (104, 96) is about 5.7 away in a
// straight line but 4 on each axis, so the show goes on, while (105, 100) is 5 off on one axis and
// ends it.
TEST(ScreensaverPointer, AMoveOfMoreThanAFewPixelsEndsTheShow) {
    struct Move {
        int x, y;
        bool ends;
    };
    const Move moves[] = {
        {100, 100, false}, {104, 96, false}, {96, 104, false},
        {105, 100, true},  {100, 95, true},  {0, 0, true},
    };
    for (const Move& move : moves) {
        EXPECT_EQ(screensaverPointerMoved(100, 100, move.x, move.y), move.ends)
            << move.x << "," << move.y;
    }
}

}  // namespace
