// The screensaver's side of the program (smokedots.scr on Windows): the command lines that
// Windows gives a screensaver, and its settings, the scene and the speed, kept as a small
// ini file. Plain functions of text, so that they run and are tested on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScreensaverMode {
    settings,  // "/c", "/c:HWND" or nothing at all: the settings dialog
    show,      // "/s": the show full screen, until a key, a click or a mouse move
    preview,   // "/p HWND": the show drawn into the preview window given
    invalid,   // anything else: error says why
};

struct ScreensaverCommand {
    ScreensaverMode mode = ScreensaverMode::settings;
    // The preview window, or the window the settings dialog belongs to (0: none).
    std::uintptr_t window = 0;
    std::string error;
};

// Reads the arguments after the program's name, in the forms Windows and its users write
// them: the switch in either case, after '/' or '-', a window handle after ':' or as the
// next argument ("/p 1234", "/p:1234", "/c:1234"), decimal or 0x hexadecimal.
ScreensaverCommand parseScreensaverCommand(const std::vector<std::string>& arguments);

struct ScreensaverSettings {
    std::string scene = "galaxy";  // a bundled scene's name, or a script's path
    int framesPerSecond = 70;      // the show's pace, as --fps
};

// The speeds the settings dialog offers, slowest first; a file may hold any pace from 1 to
// kScreensaverMaxFramesPerSecond (an unpaced show would take a whole core for nothing).
struct ScreensaverSpeed {
    int framesPerSecond;
    const char* name;
};
inline constexpr ScreensaverSpeed kScreensaverSpeeds[] = {
    {35, "Slow (35 frames a second)"},
    {70, "As on the PC (70 frames a second)"},
    {140, "Fast (140 frames a second)"},
};
inline constexpr int kScreensaverMaxFramesPerSecond = 1000;

// The settings in the file's text: an ini file with a [screensaver] section holding
// "scene=" and "speed=". What is missing, unknown or out of range keeps its default, so
// that a damaged file gives the default show and never a screensaver that cannot start.
ScreensaverSettings parseScreensaverSettings(const std::string& text);
// The file's text for the settings, lines ended with CR LF as Windows' own ini files are.
std::string formatScreensaverSettings(const ScreensaverSettings& settings);
