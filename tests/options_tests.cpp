// The command line: every option, its values, and the mistakes that must be refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/scene_check.h"
#include "driver/options.h"

namespace {

// Runs the real parser on words given without the program name. The arguments live in statics
// because the result keeps pointers into them: a result's scriptPath holds until the next call of
// parse, which replaces the words, so check it before parsing again.
CommandLine parse(std::vector<std::string> words) {
    static std::vector<std::string> kept;  // the parsed line points into its arguments
    kept = std::move(words);
    kept.insert(kept.begin(), "smokedots");
    static std::vector<char*> pointers;
    pointers.clear();
    // The pointers are taken only after the program name has been inserted, since the insertion
    // moves the strings and would leave earlier pointers dangling.
    for (std::string& word : kept) pointers.push_back(word.data());
    // As in main, a null pointer follows the last argument and is not part of the count passed on.
    pointers.push_back(nullptr);
    return parseCommandLine(static_cast<int>(kept.size()), pointers.data());
}

TEST(Options, DefaultsWithOnlyAScript) {
    const CommandLine line = parse({"scenes/demo.txt"});
    EXPECT_TRUE(line.error.empty());
    ASSERT_NE(line.scriptPath, nullptr);
    EXPECT_STREQ(line.scriptPath, "scenes/demo.txt");
    EXPECT_EQ(line.platform.display, DisplayKind::window);
    // Tells a window that was asked for from one that is merely the default; display alone has the
    // same value for both.
    EXPECT_FALSE(line.platform.displayChosen);
    EXPECT_EQ(line.platform.framesPerSecond, 70);
    // No --frames can give -1, as its values start at 0, so a typed limit of 0 stays distinct from
    // no limit given.
    EXPECT_EQ(line.platform.frameLimit, -1);
    EXPECT_TRUE(line.platform.screenshotPath.empty());
    EXPECT_TRUE(line.platform.recordPath.empty());
    // The title takes just the last component of the script's path.
    EXPECT_EQ(line.platform.windowTitle, "smokedots - demo.txt");
    EXPECT_FALSE(line.platform.fullscreen);
    // Outside the 1 to 32 that --scale accepts, so 0 can only mean that no scale was given.
    EXPECT_EQ(line.platform.windowScale, 0);
}

TEST(Options, WindowFullscreenAndScale) {
    const CommandLine line = parse({"--fullscreen", "--scale=4", "s"});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_TRUE(line.platform.fullscreen);
    EXPECT_EQ(line.platform.windowScale, 4);
    // Both ends of the range are accepted; 0 and 33, just outside it, are among the mistakes
    // further down.
    EXPECT_EQ(parse({"--scale=1", "s"}).platform.windowScale, 1);
    EXPECT_EQ(parse({"--scale=32", "s"}).platform.windowScale, 32);
}

TEST(Options, EveryOptionWithItsValue) {
    const CommandLine line = parse({"--display=none", "--fps=0", "--frames=250",
                                    "--screenshot=out.png", "--record=show.gif", "s.txt"});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.platform.display, DisplayKind::none);
    EXPECT_TRUE(line.platform.displayChosen);
    // Zero is a valid rate here, not a missing value: the default would be 70.
    EXPECT_EQ(line.platform.framesPerSecond, 0);
    EXPECT_EQ(line.platform.frameLimit, 250);
    EXPECT_EQ(line.platform.screenshotPath, "out.png");
    EXPECT_EQ(line.platform.recordPath, "show.gif");
    EXPECT_STREQ(line.scriptPath, "s.txt");
}

TEST(Options, CaptureScales) {
    const CommandLine line = parse({"--record-scale=3", "--screenshot-scale=8", "s"});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.platform.recordScale, 3);
    // 8 is the largest capture scale, far below the 32 of the window's scale.
    EXPECT_EQ(line.platform.screenshotScale, 8);
    const CommandLine defaults = parse({"s"});
    EXPECT_EQ(defaults.platform.recordScale, 0);  // the format's own
    EXPECT_EQ(defaults.platform.screenshotScale, 1);
}

TEST(Options, DisplaysAndOrder) {
    EXPECT_EQ(parse({"--display=terminal", "s"}).platform.display, DisplayKind::terminal);
    EXPECT_EQ(parse({"--display=window", "s"}).platform.display, DisplayKind::window);
    // Options may follow the script; the last of a repeated option counts.
    const CommandLine line = parse({"s", "--fps=30", "--fps=60"});
    EXPECT_TRUE(line.error.empty());
    EXPECT_EQ(line.platform.framesPerSecond, 60);
    // After "--" a name that starts with a hyphen is the script.
    EXPECT_STREQ(parse({"--", "-odd.txt"}).scriptPath, "-odd.txt");
    // A lone hyphen has no option letter after it and counts as a script name.
    EXPECT_STREQ(parse({"-"}).scriptPath, "-");
}

TEST(Options, HelpVersionAndNoScript) {
    EXPECT_TRUE(parse({"--help"}).showHelp);
    EXPECT_TRUE(parse({"--version"}).showVersion);
    const CommandLine none = parse({});
    // The parser does not treat a missing script as a mistake; it leaves scriptPath null, and its
    // caller has to test for that before using the path.
    EXPECT_TRUE(none.error.empty());
    EXPECT_EQ(none.scriptPath, nullptr);
}

TEST(Options, CheckAndExplainReadTheScriptOnly) {
    const CommandLine check = parse({"--check", "s.scene"});
    EXPECT_TRUE(check.error.empty()) << check.error;
    EXPECT_TRUE(check.checkScript);
    EXPECT_FALSE(check.explainScript);
    EXPECT_STREQ(check.scriptPath, "s.scene");
    EXPECT_TRUE(parse({"s.scene", "--explain"}).explainScript);
    EXPECT_FALSE(parse({"s.scene"}).checkScript);
    // The message names the bare option and leaves out the "yes" that was typed.
    EXPECT_EQ(parse({"--check=yes", "s"}).error, "option '--check' doesn't allow an argument");

    const CommandLine shaped =
        parse({"--check", "--no-warn=-Wfield,skew", "--color=never", "--format=json", "s"});
    EXPECT_TRUE(shaped.error.empty()) << shaped.error;
    // The list is split at commas, and a leading -W is dropped from a name, so "-Wfield" and
    // "field" silence the same warning.
    EXPECT_EQ(shaped.silencedWarnings, (std::vector<std::string>{"field", "skew"}));
    EXPECT_EQ(shaped.colour, CommandLine::Colour::never);
    EXPECT_TRUE(shaped.jsonFormat);
    // "all" is expanded to the full list, in the order of warningNames, so code that reads
    // silencedWarnings has no special word to handle.
    EXPECT_EQ(parse({"--no-warn=all", "s"}).silencedWarnings, warningNames());
    EXPECT_EQ(parse({"s"}).colour, CommandLine::Colour::automatic);
}

TEST(Options, MistakesAreRefusedWithAReason) {
    // Here mentions is a part of the message, enough to show that the right argument was blamed.
    // "+5" is refused although common number parsers take a sign, 10001 is one past the bound, and
    // the twenty nines exceed 64 bits, so the value must be refused and not wrapped into range.
    struct Case {
        std::vector<std::string> words;
        const char* mentions;
    } cases[] = {
        {{"--bogus", "s"}, "--bogus"},
        {{"-x", "s"}, "-x"},
        {{"--display=tv", "s"}, "--display=tv"},
        {{"s", "--display"}, "needs a value"},
        {{"--fps=", "s"}, "--fps="},
        {{"--fps=fast", "s"}, "--fps=fast"},
        {{"--fps=-1", "s"}, "--fps=-1"},
        {{"--fps=+5", "s"}, "--fps=+5"},
        {{"--fps=10001", "s"}, "--fps=10001"},
        {{"--fps=99999999999999999999", "s"}, "--fps="},
        {{"--frames=1.5", "s"}, "--frames=1.5"},
        {{"s", "--frames"}, "needs a value"},
        {{"--screenshot=", "s"}, "--screenshot="},
        {{"--record=", "s"}, "--record="},
        {{"--scale=0", "s"}, "--scale=0"},
        {{"--scale=33", "s"}, "--scale=33"},
        {{"--scale=x", "s"}, "--scale=x"},
        {{"s", "--scale"}, "needs a value"},
        {{"--fullscreen=yes", "s"}, "'--fullscreen' doesn't allow an argument"},
        {{"--record-scale=0", "s"}, "--record-scale=0"},
        {{"--record-scale=9", "s"}, "from 1 to 8"},
        {{"--screenshot-scale=x", "s"}, "--screenshot-scale=x"},
        {{"s", "--screenshot-scale"}, "needs a value"},
        {{"--help=yes"}, "'--help' doesn't allow an argument"},
        {{"--version=2"}, "'--version' doesn't allow an argument"},
        {{"one.txt", "two.txt"}, "two.txt"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.words);
        EXPECT_NE(line.error.find(c.mentions), std::string::npos)
            << c.words[0] << ": '" << line.error << "'";
    }
}

// The whole message, as GNU programs word theirs: the option quoted as it was typed, the
// bound a number must keep, and the name that was probably meant.
TEST(Options, MistakesAreWordedAsTyped) {
    // Long options may be cut short: "--chec" is reported under its full name, while a bad value
    // is quoted as typed, "--fp=x". An option that needs a value takes the next word whatever it
    // is, so "--fps galaxy" uses up the scene name and complains of it, with a space in the quotes
    // instead of an equals sign. A suggestion appears just for a near miss: "--fsp" gets one,
    // "--bogus" none. Of the joined letters in "-xV", the message names the first unknown one.
    struct Case {
        std::vector<std::string> words;
        const char* error;
    } cases[] = {
        {{"--check=yes", "s"}, "option '--check' doesn't allow an argument"},
        {{"--chec=yes", "s"}, "option '--check' doesn't allow an argument"},
        {{"--fps", "galaxy", "s"}, "bad value in '--fps galaxy' (a whole number from 0 to 10000)"},
        {{"--fp=x", "s"}, "bad value in '--fp=x' (a whole number from 0 to 10000)"},
        {{"--check", "--color", "pink", "s"},
         "unknown value in '--color pink' (use auto, always or never)"},
        {{"--fsp=70", "s"}, "unknown option '--fsp=70'; did you mean '--fps'?"},
        {{"--fulscreen", "s"}, "unknown option '--fulscreen'; did you mean '--fullscreen'?"},
        {{"--bogus", "s"}, "unknown option '--bogus'"},
        {{"--check", "--no-warn=fild", "s"},
         "unknown warning name 'fild' in --no-warn; did you mean 'field'?"},
        {{"--frames=1000000000001", "s"},
         "bad value in '--frames=1000000000001' (a whole number of frames from 0 to "
         "1000000000000)"},
        {{"--start-frame=-1", "s"},
         "bad value in '--start-frame=-1' (a whole number of frames from 0 to 1000000000000)"},
        {{"--list-scenes", "extra"}, "--list-scenes takes no script ('extra' was named)"},
        // One dash: the screensaver habit for the two options hacks take, a hint for the rest.
        {{"-fps", "30", "s"}, "unknown option '-fps'; did you mean '--fps'?"},
        {{"-frames=5", "s"}, "unknown option '-frames'; did you mean '--frames'?"},
        {{"-ro", "s"}, "unknown option '-ro'; did you mean '--root'?"},
        {{"-x", "s"}, "unknown option '-x'"},
        {{"-xV", "s"}, "unknown option '-x'"},
    };
    // Compares the whole text, so a change of wording in the parser has to be made here as well.
    for (const Case& c : cases) EXPECT_EQ(parse(c.words).error, c.error) << c.words[0];
}

TEST(Options, NumbersAndWarningListsAsTyped) {
    // Leading zeros count for nothing against the bound.
    EXPECT_EQ(parse({"--frames=0000000000000000005", "s"}).platform.frameLimit, 5);
    // The length of the digits must not decide: this is far longer than 10000 is, yet its value is
    // 70.
    EXPECT_EQ(parse({"--fps=00000000000000000000070", "s"}).platform.framesPerSecond, 70);
    EXPECT_EQ(parse({"--frames=000", "s"}).platform.frameLimit, 0);
    // The bound itself is accepted, while one more is refused in the test above. It does not fit
    // 32 bits, so the frame limit has to stay a 64-bit number.
    EXPECT_EQ(parse({"--frames=1000000000000", "s"}).platform.frameLimit, 1000000000000);
    // "all" anywhere in the list is every warning.
    EXPECT_EQ(parse({"--no-warn=render-mode,all", "s"}).silencedWarnings, warningNames());
    // Repeating --no-warn adds to the list, unlike --fps, where the last value replaces the
    // earlier one.
    EXPECT_EQ(parse({"--no-warn=field", "--no-warn=skew", "s"}).silencedWarnings,
              (std::vector<std::string>{"field", "skew"}));
}

TEST(Options, ScreensaverHabitsWithOneDash) {
    // -root takes no value, so the next word must remain the script and not be swallowed as an
    // argument.
    const CommandLine root = parse({"-root", "galaxy"});
    EXPECT_TRUE(root.error.empty()) << root.error;
    EXPECT_TRUE(root.platform.rootWindow);
    EXPECT_STREQ(root.scriptPath, "galaxy");
    // The value may be the next word or be joined with an equals sign; both have to give the same
    // window number.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"-window-id", "0x1e00002", "s"},
          std::vector<std::string>{"-window-id=0x1e00002", "s"}}) {
        const CommandLine window = parse(words);
        EXPECT_TRUE(window.error.empty()) << window.error;
        EXPECT_EQ(window.platform.foreignWindow, 0x1e00002ul);
    }
    // Short options still combine.
    const CommandLine both = parse({"-hV"});
    EXPECT_TRUE(both.error.empty()) << both.error;
    EXPECT_TRUE(both.showHelp);
    EXPECT_TRUE(both.showVersion);
}

// One reading for --window-id and XSCREENSAVER_WINDOW: decimal (a leading 0 too) or 0x
// hexadecimal, 1 to 2^32 - 1, nothing around it.
TEST(Options, WindowIdsAreDecimalOrHexadecimalOf32Bits) {
    // "010" is ten, not the eight that an octal reading would give. The values past 32 bits have
    // to be refused and not cut down: 0x100000001 would become 1, a valid number, and 4294967296
    // would become 0. Zero itself is refused in both notations.
    const struct {
        const char* text;
        bool taken;
        unsigned long id;
    } cases[] = {
        {"0x1e00002", true, 0x1e00002},
        {"0X1E00002", true, 0x1e00002},
        {"31457282", true, 31457282},
        {"010", true, 10},
        {"0xffffffff", true, 0xffffffff},
        {"4294967295", true, 4294967295},
        {"0", false, 0},
        {"0x0", false, 0},
        {"", false, 0},
        {"0x", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 0x1", false, 0},
        {"0x1 ", false, 0},
        {"0x100000001", false, 0},
        {"4294967296", false, 0},
        {"99999999999999999999", false, 0},
        {"12a", false, 0},
        {"0x1g", false, 0},
    };
    for (const auto& c : cases) {
        unsigned long id = 0;
        EXPECT_EQ(parseWindowId(c.text, id), c.taken) << "'" << c.text << "'";
        // The number is compared just for accepted texts; what id holds after a refusal is not
        // part of the rule tested here.
        if (c.taken) {
            EXPECT_EQ(id, c.id) << c.text;
        }
        // The same text goes through the option too, so the command line cannot drift from
        // parseWindowId in what it accepts.
        const std::string option = std::string("--window-id=") + c.text;
        const CommandLine line = parse({option, "s"});
        EXPECT_EQ(line.error.empty(), c.taken) << option;
        if (c.taken) {
            EXPECT_EQ(line.platform.foreignWindow, c.id) << option;
        }
    }
}

TEST(Options, UsageNamesEveryOption) {
    const std::string usage = usageText();
    // The list is kept by hand: a new option is checked only once it is added here. The
    // placeholders are part of the match, so renaming FILE or N in the usage text fails the test.
    for (const char* option :
         {"--display=window|terminal|none", "--fps=N", "--frames=N", "--screenshot=FILE.png",
          "--screenshot-scale=N", "--record=FILE.gif|FILE.mp4|FILE.webm", "--record-scale=N",
          "--fullscreen", "--scale=N", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(Options, AuthoringOptions) {
    const CommandLine watch = parse({"--watch", "--start-frame=2000", "--screenshot=a/shot.png",
                                     "--screenshot-at=700,5,700,12", "s.txt"});
    EXPECT_TRUE(watch.error.empty()) << watch.error;
    EXPECT_TRUE(watch.watch);
    EXPECT_EQ(watch.platform.startFrame, 2000);
    // The frames come back sorted and without repeats: 700,5,700,12 gives 5, 12, 700.
    EXPECT_EQ(watch.platform.screenshotFrames, (std::vector<std::int64_t>{5, 12, 700}));
    // Zero means that no picture was asked for, as --picture accepts 1 to 9.
    EXPECT_EQ(watch.pictureObject, 0);

    const CommandLine picture = parse({"--picture=9", "--invert", "--thin", "ring.png"});
    EXPECT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_EQ(picture.pictureObject, 9);
    EXPECT_TRUE(picture.invertPicture);
    EXPECT_TRUE(picture.thinPicture);
    // With --picture the one plain argument is the drawing, and it arrives in the same scriptPath
    // field that otherwise names a script.
    EXPECT_STREQ(picture.scriptPath, "ring.png");

    const CommandLine plain = parse({"s.txt"});
    EXPECT_FALSE(plain.watch);
    EXPECT_EQ(plain.platform.startFrame, 0);
    EXPECT_TRUE(plain.platform.screenshotFrames.empty());
}

TEST(Options, AuthoringMistakesAreRefusedWithAReason) {
    // Besides bad values, these are options that need a partner (--screenshot-at, --invert,
    // --thin, --format) and pairs that exclude each other. The message says "cannot go with
    // --watch" whether --watch is typed first or second. An empty entry in a list is an error of
    // its own: "4,,5" is refused, and "--no-warn=" complains of the name ''.
    struct Case {
        std::vector<std::string> words;
        const char* mentions;
    } cases[] = {
        {{"--start-frame=-5", "s"}, "--start-frame=-5"},
        {{"s", "--start-frame"}, "needs a value"},
        {{"--screenshot-at=5", "s"}, "needs --screenshot"},
        {{"--screenshot=a.png", "--screenshot-at=0", "s"}, "frame numbers from 1"},
        {{"--screenshot=a.png", "--screenshot-at=4,,5", "s"}, "--screenshot-at=4,,5"},
        {{"--screenshot=a.png", "--screenshot-at=", "s"}, "--screenshot-at="},
        {{"--picture=0", "d"}, "from 1 to 9"},
        {{"--picture=10", "d"}, "from 1 to 9"},
        {{"d", "--picture"}, "needs a value"},
        {{"--invert", "d"}, "goes with --picture"},
        {{"--thin", "s"}, "goes with --picture"},
        {{"--picture=1", "--watch", "d"}, "cannot go with --watch"},
        {{"--picture=1", "--check", "d"}, "cannot go with --check"},
        {{"--watch", "--explain", "s"}, "cannot go with --watch"},
        {{"--watch=yes", "s"}, "'--watch' doesn't allow an argument"},
        {{"--check", "--no-warn=field,bogus", "s"}, "unknown warning name 'bogus'"},
        {{"--check", "--no-warn=", "s"}, "unknown warning name ''"},
        {{"--check", "--color=pink", "s"}, "'--color=pink' (use auto, always or never)"},
        {{"--check", "--format=xml", "s"}, "'--format=xml' (use text or json)"},
        {{"--format=json", "s"}, "--format=json goes with --check"},
    };
    // Looks for a part of the message, as in the earlier test of mistakes, so the rest of the
    // wording may change freely.
    for (const Case& c : cases) {
        const CommandLine line = parse(c.words);
        EXPECT_NE(line.error.find(c.mentions), std::string::npos)
            << c.words[0] << ": '" << line.error << "'";
    }
}

TEST(Options, HelpTellsTheAuthoringStory) {
    const std::string help = helpText();
    // The key descriptions are matched literally, so a line break or a second space inside a
    // phrase such as "Space pauses" in the help text fails this test.
    for (const char* text : {"--watch", "--start-frame=N", "--screenshot-at=F1,F2,...",
                             "--picture=N DRAWING", "--invert", "--thin", "Space pauses",
                             "Right steps", "r restarts", "s writes", "q or Escape"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

}  // namespace
