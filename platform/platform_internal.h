// What the platform's own files share. The services are layered, each calling only those
// below it: the keyboard (keyboard.cpp) on top; the start and end of the process and the
// signals (lifecycle.cpp, job_control.cpp); the video side (video.cpp) with its display
// back ends and captures; and at the bottom the terminal's mode and input
// (terminal_mode.cpp), the console (console.cpp) and the trial under way (trial.cpp).
// The files named without a folder are in native/, with their twins of the same name in
// browser/ and windows/, except trial.cpp and video_memory.cpp, which every build shares
// at the top, and program_files.cpp and text_file.cpp, in posix/ for the native and web
// builds and in windows/ for Windows. The native and Windows builds share the most of
// video.cpp and console.cpp at the top, in video_service.cpp and console_service.cpp.
// Nothing outside platform/ includes this.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/capture/capture.h"
#include "platform/display/display.h"
#include "platform/platform.h"
#include "platform/text_screen/text_screen.h"

// Start and end (lifecycle.cpp): the options given to platformStart; before it, the
// defaults with no pacing and no display.
const PlatformOptions& platformActiveOptions();
bool platformStarted();
// The number of the signal that asked the show to end, or 0.
int platformEndingSignal();

// Ctrl+Z and fg (job_control.cpp): the terminal goes back to the shell while the program
// is stopped and is taken again, with the picture redrawn, when it continues.
void jobControlStart();

// The options in force before platformStart: no display and no pacing.
inline PlatformOptions platformOptionsBeforeStart() {
    PlatformOptions options;
    options.display = DisplayKind::none;
    options.framesPerSecond = 0;
    return options;
}

// Video memory and the colours (video_memory.cpp): every switch of mode clears the memory.
void videoMemoryClear();

// Video (video.cpp). videoStart hands it the options of platformStart.
void videoStart(const PlatformOptions& options);
std::uint64_t videoFramesPresented();
// True once the window ended the show by a failure (the display's connection lost).
bool videoDisplayFailed();
// True while the window is the active display.
bool videoWindowActive();
// Collects the window's keys and close requests into input.
void videoPollWindow(DisplayInput& input);
// Leaves graphics mode if the show is still in it (screenshot, recorder and display
// closed), and closes the window.
void videoShutdown();
bool videoInGraphicsMode();
// True when the show draws into another program's window (--window-id, --root,
// XSCREENSAVER_WINDOW).
bool videoDrawsIntoForeignWindow();
// Shows the text screen in the window if it changed since it was last shown.
void videoShowTextScreen();
// The window's descriptor to wait on for its events, or -1.
int videoWindowEventDescriptor();
// True when the window should keep the closing report until a key or the close button:
// nobody could read it elsewhere (neither standard input nor standard output is a
// terminal) and the show was not ended by --frames.
bool videoHoldsReport();
// True when the window should show the error lines of a program that ends with status
// before the show began, until a key or the close button: standard error, where they
// went, is no terminal either, as when started from a desktop menu (and no --frames).
bool videoHoldsError(int status);

// The terminal on standard input (terminal_mode.cpp).
void terminalModeStart(bool scriptFromStandardInput);
bool terminalInputIsTerminal();
// Raw mode: keys one by one, no echo, no line editing, no output flow control; Ctrl+C and
// Ctrl+\ stay signals. Async-signal-safe, as are Restore, Suspend and Resume.
void terminalModeRaw();
// Puts the terminal back as it was found; safe to call more than once.
void terminalModeRestore();
// Raw for the whole show, between the switch to graphics and the switch back.
void terminalModeShowBegins();
void terminalModeShowEnds();
bool terminalModeForShow();
// Ctrl+Z: the mode as found while stopped, and raw again on continuing if it was raw.
void terminalModeSuspend();
void terminalModeResume();

// Waits, in the window showing the report, for a key or the close button (or a signal).
void keyboardAwaitLastKey();

// Bytes read from the terminal that belong to keys not consumed yet. Replies to the
// display's queries never count among them.
inline constexpr std::size_t kTerminalInputCapacity = 64;
enum class TerminalInputResult { bytes, nothing, ended };
// Waits up to timeoutMs (-1: for ever) for input and keeps what came. Nothing comes on a
// timeout or a signal, or when alsoWakeOn (a descriptor, -1 for none) becomes readable
// first; the input has ended when the terminal is gone.
TerminalInputResult terminalReadInput(int timeoutMs, int alsoWakeOn = -1);
const std::uint8_t* terminalPendingBytes();
std::size_t terminalPendingCount();
void terminalDropPendingBytes(std::size_t count);
// Collects the terminal's replies to queries just written (private mode reports and, last,
// the device attributes) for up to timeoutMs, stopping early at the device attributes.
// Copies the replies into replies and returns their length; keys typed meanwhile stay
// pending. Replies that come later are dropped when they arrive.
std::size_t terminalAwaitReplies(int timeoutMs, char* replies, std::size_t capacity);
// True while a reply may still come late: input is then read as it arrives.
bool terminalRepliesAwaited();

// The trial under way on this thread, or nullptr (trial.cpp).
PlatformTrial* activeTrial();
// True on the background job's thread once it was asked to finish early.
bool backgroundJobCancelled();

// Console (console.cpp): clears the terminal on a mode switch when standard output is one,
// and the text screen.
bool consoleIsTerminal();
void consoleClearScreen();
// From now on the console's text also goes into the text screen that the window shows.
void consoleUseTextScreen();
// That screen, or nullptr while it is not used.
const TextScreen* consoleTextScreen();
// From now on nothing is written on standard output.
void consoleSetQuiet();
// Writes the lines said on standard error so far (the last ones that fit) into the text
// screen, from the start of a row, for a window that holds them.
void consoleShowErrorsOnTextScreen();
// Flushes standard output, remembering a failed write for consoleFinishOutput.
void consoleFlush();
// Standard output on a terminal is written from here on with bounded waits for room.
void consoleStart();
// Standard output's reader went away: the terminal is put back and the program ends as by
// SIGPIPE (which is otherwise ignored, so that other pipes fail with EPIPE where written).
[[noreturn]] void standardOutputBroken();
// Flushes standard output at the end of the process. When a write to it failed, one line
// on standard error says so and a status of 0 becomes 1; a failing status stays.
int consoleFinishOutput(int status);

// Writes all size bytes to the descriptor, again after an interrupted write
// (file_service.cpp); false when a write fails or takes nothing.
bool writeAllBytes(int descriptor, const char* data, std::size_t size);

// Files that come with the program (program_files.cpp): the folder of the running
// executable, and the folder of the window module; "" when it cannot be found.
std::string platformProgramFolder();
std::string platformModuleFolder();
// Loads the module file from the module folder (modules.cpp) and returns what its C entry
// function returns; nullptr, with the reason in error, when it cannot be loaded.
const void* platformLoadModule(const char* file, const char* entry, std::string& error);
