// The machine's services: video modes, video memory and the colour table, the console,
// the keyboard, the tick counter, memory blocks, text files and the end of the process.
// The show's subsystems reach the machine only through this header. The services behave
// as the PC's did (mode switches clear the screen, the colour table keeps 6 bits, text
// files drop carriage returns and end at Ctrl-Z); where the screen goes (a window, the
// terminal or nowhere) is chosen once, at start-up, by platformStart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class DisplayKind { window, terminal, none };

struct PlatformOptions {
    DisplayKind display = DisplayKind::window;
    bool displayChosen = false;    // false: the default display, which may fall back
    int framesPerSecond = 70;      // 0: no pacing
    std::int64_t frameLimit = -1;  // frames after which a key counts as waiting; -1: none
    std::string screenshotPath;    // empty: no screenshot
    std::string recordPath;        // empty: no recording
    int screenshotScale = 1;       // 1: the 320 x 200 palette image; N: 4:3, 320N x 240N
    int recordScale = 0;           // 0: the format's default (GIF 1, video 3)
    std::string windowTitle = "smokedots";
    bool fullscreen = false;      // the window starts fullscreen
    int windowScale = 0;          // window of N x (320 x 240); 0: the largest that fits the desktop
    std::int64_t startFrame = 0;  // frames run before the first one shown: unpaced, undisplayed
    // Frames (counted from 1) whose screen is written as NAME-F.png, NAME being
    // screenshotPath without ".png"; sorted, without repeats.
    std::vector<std::int64_t> screenshotFrames;
    // Draw the show into an existing X window (a screensaver's) instead of opening one:
    // its id, or the root window. The show then starts at once, writes nothing on standard
    // output, takes no key and ends only by a signal (SIGTERM with status 0) or --frames.
    unsigned long foreignWindow = 0;
    bool rootWindow = false;
    // The script is read from standard input ("-"), so no key can come from there, as
    // when standard input is not a terminal.
    bool scriptFromStandardInput = false;
};

// Start and end. platformStart is called before any other service; a later call only
// replaces the options. Before it, no display opens, frames are not paced, and
// platformKeyWaiting reports a key (so that a loop run without a platform ends at once).
void platformStart(const PlatformOptions& options);
// Checks before the show that the screenshot and the recording of the options can be
// written: a known kind of file by the name's extension, a folder that takes the file, not
// the script nor the same file for both. False, after one line on standard error quoting
// the path and the reason, when one cannot. scriptPath may be nullptr.
bool platformCheckOutputFiles(const PlatformOptions& options, const char* scriptPath);
// Ends the process with status, after restoring the terminal and closing the display.
// May be called before platformStart. When a write to standard output failed, one line on
// standard error says so and a status of 0 becomes 1. After a show in the window without
// a terminal (neither standard input nor standard output is one) and without a frame
// limit, the window first keeps the text screen (the report) until a key or its close
// button; a signal meanwhile makes a status of 0 128 + its number.
[[noreturn]] void platformExit(int status);
// The status of a show that ended normally: 0 when a key ended it, 128 + the signal's
// number when a signal did, 1 when the window's display connection was lost or a
// screenshot or the recording could not be written.
int platformNormalExitStatus();

// Video. Mode 0x13 is 320 x 200 with 256 colours; mode 0x03 is 80 x 25 text.
inline constexpr int kVideoModeGraphics = 0x13;
inline constexpr int kVideoModeText = 0x03;
void platformSetVideoMode(int mode);
// The 64,000 bytes of graphics-mode video memory, pixel (x, y) at offset 320 * y + x.
std::uint8_t* platformVideoMemory();
// One entry of the colour table; only the low 6 bits of each value are kept.
void platformWriteColour(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue);
// Shows video memory as it stands: one presented frame. Waits here for the show's pace.
void platformPresentVideo();

// One line on standard error, for the user: what went wrong and where. A line feed is
// added. Standard output is never touched by it.
void platformReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when colour on standard error is welcome by the usual rules: it is a terminal,
// TERM is not "dumb", and NO_COLOR is unset or empty.
bool platformErrorWantsColour();
// True when standard error is a terminal.
bool platformErrorIsTerminal();
// A path as messages show it: between single quotes, every control byte, backslash and
// byte outside a well-formed UTF-8 character written as an escape (\n, \t, \r, \\, \x1b),
// so that the message stays one line and the terminal shows the path instead of obeying
// it. Every message that names a file uses it. platformEscapedPath gives the same without
// the quotes, for "path:line:" locations; nullptr gives an empty path.
std::string platformQuotedPath(const char* path);
std::string platformEscapedPath(const char* path);

// Console: formatted text on standard output (%i, %li, %s, %f). On a terminal the text is
// shown at once; redirected, it keeps its order and no escape sequence is written.
void platformPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes out what standard output holds, also text put there with stdio directly; a write
// that fails is remembered with its reason, which the end of the program states.
void platformFlushOutput();
// Places the cursor at column and row, both counted from 1 on the 80 x 25 screen; a
// position off that screen is ignored.
void platformSetCursor(int column, int row);

// Keyboard. A key waiting stays waiting; platformReadKey waits for one key press and
// consumes all of its codes. Keys come from the terminal (when standard input is one) and
// from the window. A signal that ends the show, a close request of the window, and the
// frame limit of the options (reached once that many frames were presented) count as a
// key waiting. At the start prompt (text mode) platformReadKey returns at once when
// standard input is not a terminal, or the show draws into another program's window;
// during the show without a terminal it waits for the window's key. A signal that comes
// before the show runs (while platformReadKey waits for the start key, or earlier) ends
// the process in platformReadKey with the status platformNormalExitStatus gives; the
// window's close button there ends it with 129, as the terminal hanging up would.
bool platformKeyWaiting();
void platformReadKey();

// Tick counter: 18.2 ticks per second, counted from local midnight when the program
// started, never restarting while it runs.
std::uint32_t platformReadTicks();

// Memory: a block of the given size, or nullptr when memory is short.
void* platformAllocateBlock(std::size_t bytes);

// Trials: a stretch of the program run as a rehearsal that leaves the machine as it is,
// such as reading a script only to check it, any number of times in one process. While a
// trial is on, console text and error lines are collected in the record instead of being
// written, video mode switches are ignored, and platformExit calls exitTrap with the
// status in place of ending the process (nothing is shut down). The trap must not return:
// it jumps back (longjmp) to where the trial began; a trap that returns, or none, lets
// the process end as usual. Trials do not nest; platformEndTrial turns the trial off.
struct PlatformTrial {
    std::string standardOutput;  // what platformPrint would have written
    bool discardOutput = false;  // true: console text is not kept (a check of a long script)
    std::string standardError;   // what platformReportError would have written
    void (*exitTrap)(int status) = nullptr;
};
void platformBeginTrial(PlatformTrial* trial);
void platformEndTrial();

// Text files read as DOS read them: carriage returns dropped wherever they stand, a
// Ctrl-Z byte ends the file for good.
struct PlatformTextFile;
inline constexpr int kLineBufferSize = 129;
// nullptr when the file cannot be opened (missing, a directory, no permission); then
// platformOpenError() says why, in words. An open or a read that a signal interrupts is
// tried again; a signal that ends the show ends the process there instead, as at the
// start prompt (platformReadKey), also while a file that never ends is read.
PlatformTextFile* platformOpenTextFile(const char* path);
const char* platformOpenError();
// Reads up to and including the next line feed, at most 128 characters, then a zero byte.
// Returns false, leaving the buffer unchanged, at the end of the file with nothing read.
// A read error is not taken for the end: one line on standard error names the file and
// the reason, and the process ends in text mode with status 6, as for a script that
// cannot be opened. When length is given it receives the number of characters read
// (the zero byte stands at that index; the line may hold zero bytes of its own before it).
bool platformReadLine(PlatformTextFile* file, char (&buffer)[kLineBufferSize],
                      int* length = nullptr);
// Closes a file that platformOpenTextFile opened (nullptr is ignored). The show never
// closes its script; a check that reads scripts again and again closes each one.
void platformCloseTextFile(PlatformTextFile* file);

// Authoring services: the --watch loop's keys, title, pause and file stamps, screenshots
// on demand, and the files --picture reads.

// A key press as the authoring keys see it.
enum class PlatformKey {
    none,
    space,
    rightArrow,
    leftArrow,
    comma,
    period,
    letterR,
    letterS,
    letterQ,
    escape,
    other
};
// Takes one whole key press from the terminal or the window when one is waiting, without
// waiting for one: none when no key is waiting.
PlatformKey platformTakeKey();
// True when the show must end whatever the keys say: a signal, the window's close request,
// or the frame limit of the options.
bool platformEndRequested();
// Waits about milliseconds without presenting a frame, keeping the screen shown (the window
// is redrawn, a resized terminal refitted): the wait of a paused show.
void platformIdle(int milliseconds);
// Sets the title of the window, or of the terminal when the show is drawn in it (the
// terminal's own title comes back when the show ends).
void platformSetTitle(const std::string& title);
// The pace of the show as a factor of the options' frames per second (1: as given; 0.5:
// half as fast); the pace starts anew from the next frame. A show without pacing stays so.
void platformSetPaceScale(double scale);
// While unseen, presented frames are only computed: not paced, not shown, not recorded,
// and not counted toward the frame limit, the start frame or the listed screenshots. Video
// memory still takes them, so the screen shows the last one once it is drawn again.
void platformSetFramesUnseen(bool unseen);
// Draws every cell of the terminal display again at the next frame, after other text was
// written over it. Nothing for the other displays.
void platformRefreshDisplay();
// Writes video memory as it stands, with the colour table, as a 320 x 200 palette PNG. False,
// with error saying why, when it cannot.
bool platformSaveScreen(const char* path, std::string& error);
// Closes every text file that platformOpenTextFile opened and that is still open. The show
// keeps its script open until the process ends; a show that reads its script again closes
// the earlier reads first.
void platformCloseAllTextFiles();

// Milliseconds of a monotonic clock, for waits that have nothing to do with the show's pace.
std::int64_t platformMilliseconds();

// What tells that a file was changed: its identity, size and modification time; for a
// path that cannot be looked up, why (an errno value: a missing file, a loop of symbolic
// links, a folder without permission).
struct PlatformFileStamp {
    bool exists = false;
    int lookupError = 0;  // 0 when the file exists
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const PlatformFileStamp&) const = default;
};
PlatformFileStamp platformFileStamp(const char* path);
// True when anything stands under the name: a file, a folder, a symbolic link (also one
// that leads nowhere), or a name that cannot be looked up for another reason than its
// absence.
bool platformNameTaken(const char* path);
// All bytes of a file (not a directory; "-" is standard input), at most limit of them. False, with
// error saying why (in words, as "No such file or directory" or "larger than 1048576 bytes"), when
// it cannot.
bool platformReadFileBytes(const char* path, std::size_t limit, std::string& bytes,
                           std::string& error);
// A whole file read into memory for the checker and the reader to share.
struct PlatformFileBytes {
    bool opened = false;   // false: error says why the file could not be opened
    bool read = false;     // false: error says why
    bool regular = false;  // the file was a regular file (one that can be watched)
    std::string bytes;
    std::string error;  // in words, as "No such file or directory"
};
// Reads a regular file of at most limit bytes and never waits: the file is opened without
// blocking, and anything but a regular file (a FIFO, a device, a socket, a folder) is left
// unread with regular false.
PlatformFileBytes platformReadRegularFile(const char* path, std::size_t limit);
// Reads a file of any kind once, at most limit bytes, waiting for it as the show's reader
// waits for its script (a FIFO's writer, a pipe's data); a signal that ends the show ends
// the process there, as in platformOpenTextFile. The path "-" is standard input, which is
// never regular: it cannot be read again.
PlatformFileBytes platformReadWholeFile(const char* path, std::size_t limit);

// Background work: one job at a time runs beside the show, so that a long task (reading
// and checking a large script) does not hold up the frames. The job must touch only what
// the show's thread leaves alone until the job is done; it gets no signals, and a trial it
// begins is its own (the show's text and errors still reach the console). Where no second
// thread can run (a web page), the job runs to its end inside platformStartBackgroundJob.
// False when a job is still running or no thread could be started.
bool platformStartBackgroundJob(void (*job)(void* data), void* data);
// True when no job is running: the last one has finished and its results can be read.
bool platformBackgroundJobDone();
// Asks the running job to finish early: the text files it reads end at the next line and
// whole-file reads stop. Its results are then to be thrown away.
void platformCancelBackgroundJob();
// Waits up to milliseconds for the running job to finish; true when none is running.
bool platformWaitForBackgroundJob(int milliseconds);

// Writes bytes into the process's private scratch file (held in memory, gone with the
// process) and returns a path that opens it, or nullptr with error saying why. Each call
// replaces the contents.
const char* platformWriteScratchFile(const std::string& bytes, std::string& error);

// The channel of a client that talks to the program over standard input and output (an
// editor's language client), as bytes: the client's messages come in, the answers go out.
// Waits up to waitMilliseconds (-1: as long as it takes) for standard input and reads what
// is there, at most size bytes: their count; 0 when the wait ran out; -1 at the end of the
// input, on a read error or when a signal asks the program to end.
long platformReadInputBytes(char* buffer, std::size_t size, int waitMilliseconds);
// Writes all of bytes to standard output; false when they cannot be written (the reader
// went away: no signal ends the program for it).
bool platformWriteOutputBytes(const std::string& bytes);

// A picture file decoded to 8-bit grey and alpha, row-major, top row first.
struct PlatformImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;            // some pixel is not fully opaque
    std::vector<std::uint8_t> grey;   // width * height
    std::vector<std::uint8_t> alpha;  // width * height; 255 is opaque
};
// True when bytes start with the PNG signature.
bool platformLooksLikePng(const std::string& bytes);
// Decodes a PNG held in bytes; false, with error saying why, for a broken file or one
// larger than 16 million pixels.
bool platformDecodePng(const std::string& bytes, PlatformImage& image, std::string& error);

// The scenes that a script can name without a path: the user's own, in
// $XDG_DATA_HOME/smokedots/scenes (else ~/.local/share/smokedots/scenes), and those bundled
// with the program, in share/smokedots/scenes when installed and in scenes/ of the build
// folder. The folders ("" when there is none), and each scene by name with the first line
// of its leading comment (without "# " and a leading "NAME: ") and where it comes from.
// A user's scene goes before a bundled one of the same name, which is then hidden.
struct BundledScene {
    std::string name;  // the file's name without ".scene"
    std::string description;
    bool users = false;         // from the user's folder
    bool hidesBundled = false;  // a user's scene with the name of a bundled one
};
std::string platformSceneFolder();
// The user's scene folder as the environment names it, whether or not it exists: "" when
// neither XDG_DATA_HOME (an absolute path) nor HOME is set.
std::string platformUserSceneFolder();
std::vector<BundledScene> platformBundledScenes();  // both folders, one a name, sorted by name
// The installed documentation (the README, the scene format), "" when the program does
// not run from an installed tree.
std::string platformDocumentFolder();
// The script to open for the name on the command line: the name itself ("-" stays "-",
// standard input), unless it has no slash, is not a file in the current folder, and a
// scene of that name (with or without ".scene") exists in the user's folder or, after it,
// among the bundled ones.
std::string platformScriptPath(const char* name);
