// The screensaver's command lines and settings file; see screensaver_command.h.
#include "driver/screensaver_command.h"

#include <cctype>
#include <charconv>

namespace {

// A window handle as Windows writes it (decimal), or in 0x hexadecimal. Windows' window
// handles fit in 32 bits, also for 64-bit programs; anything larger is no window.
constexpr std::uintptr_t kLargestWindowHandle = 0xFFFFFFFF;
// Writes window only on success. Zero is refused because a window of 0 means none in
// ScreensaverCommand.
bool parseWindow(const std::string& text, std::uintptr_t& window) {
    int base = 10;
    std::size_t start = 0;
    // std::from_chars does not accept a 0x prefix itself, so it is skipped here. A bare "0x" stays
    // decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    std::uintptr_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, base);
    // The whole text must be used up, so "12ab" fails on end != last. Where std::uintptr_t has 64
    // bits, 4294967296 parses without error and only the upper limit refuses it.
    if (error != std::errc() || end != last || first == last || value == 0 ||
        value > kLargestWindowHandle) {
        return false;
    }
    window = value;
    return true;
}

// Text of nothing but white space gives "". The carriage return of a CR LF line counts as white
// space, which is how the settings reader gets rid of it.
std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Starts from a fresh command, so a mode already set by the caller is not carried into the error.
ScreensaverCommand invalid(std::string error) {
    ScreensaverCommand command;
    command.mode = ScreensaverMode::invalid;
    command.error = std::move(error);
    return command;
}

}  // namespace

ScreensaverCommand parseScreensaverCommand(const std::vector<std::string>& arguments) {
    ScreensaverCommand command;
    if (arguments.empty()) return command;  // opened from Explorer: the settings
    const std::string& word = arguments[0];
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) {
        return invalid("unknown argument '" + word + "': use /s, /p HWND or /c");
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
    std::string handle;
    // How many arguments the switch accounts for: 1 for "/s" or "/p:1234", 2 for "/p 1234".
    // Anything beyond that is refused below.
    std::size_t used = 1;
    if (word.size() > 2) {
        if (word[2] != ':')
            return invalid("unknown argument '" + word + "': use /s, /p HWND or /c");
        // Empty for "/p:" with nothing after the colon, and the next argument is not tried then:
        // "/p: 1234" ends as too many arguments.
        handle = word.substr(3);
    } else if (arguments.size() > 1 && (letter == 'p' || letter == 'c')) {
        handle = arguments[1];
        used = 2;
    }
    // This also catches "/s 1234", because only p and c take the next argument as a handle.
    if (arguments.size() > used) return invalid("too many arguments after '" + word + "'");
    switch (letter) {
        case 's':
            if (!handle.empty()) return invalid("/s takes no window handle");
            command.mode = ScreensaverMode::show;
            return command;
        case 'p':
            command.mode = ScreensaverMode::preview;
            if (handle.empty()) return invalid("/p needs the preview window's handle");
            if (!parseWindow(handle, command.window)) {
                return invalid("'" + handle + "' is not a window handle");
            }
            return command;
        case 'c':
            command.mode = ScreensaverMode::settings;
            // Without a handle, window keeps its 0 and the dialog belongs to no window.
            if (!handle.empty() && !parseWindow(handle, command.window)) {
                return invalid("'" + handle + "' is not a window handle");
            }
            return command;
        default:
            return invalid("unknown argument '" + word + "': use /s, /p HWND or /c");
    }
}

// Goes through the text line by line over the defaults. When a key is repeated, the last
// acceptable value wins, and an unacceptable one leaves the earlier value in place.
ScreensaverSettings parseScreensaverSettings(const std::string& text) {
    ScreensaverSettings settings;
    bool inSection = false;
    std::size_t start = 0;
    // A byte order mark, as Notepad may write at the start.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        // Moved on before any continue below, or a skipped line would be read for ever. After a
        // last line without a line feed, start is size + 1 and the loop ends.
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // The whole line is compared, so any other header, even "[screensaver] x", closes the
            // section.
            inSection = lowered(line) == "[screensaver]";
            continue;
        }
        // The first equals sign divides the line, so a scene's path may hold others.
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        const std::string key = lowered(trimmed(line.substr(0, equals)));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "scene" && !value.empty()) {
            settings.scene = value;
        } else if (key == "speed") {
            int pace = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), pace);
            // The number must fill the value: "70fps" stops at the f and is ignored, as are 0 and
            // 1001.
            if (error == std::errc() && end == value.data() + value.size() && pace >= 1 &&
                pace <= kScreensaverMaxFramesPerSecond) {
                settings.framesPerSecond = pace;
            }
        }
    }
    return settings;
}

std::string formatScreensaverSettings(const ScreensaverSettings& settings) {
    // A control byte in the scene would end its line early and forge the next one.
    std::string scene;
    // Compared as unsigned, bytes of 0x80 and above pass, so names in UTF-8 survive. A signed char
    // would make them negative and drop them.
    for (const char c : settings.scene) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) scene += c;
    }
    // The reader skips an empty scene, so the default is written out instead. Trimming matches
    // what the reader does, so the scene reads back as it was written.
    if (trimmed(scene).empty()) scene = ScreensaverSettings{}.scene;
    return "[screensaver]\r\nscene=" + trimmed(scene) +
           "\r\nspeed=" + std::to_string(settings.framesPerSecond) + "\r\n";
}
