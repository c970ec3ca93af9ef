// The files that the show writes (the screenshot and the recording): what kind of file a
// name asks for, the check before the show that the file can be made, and the writing
// itself. A regular file is written as a new file beside the target and renamed over it
// only when it is complete, so a failed write never leaves a half-written file under the
// target's name nor destroys an earlier one; a device or a pipe cannot be replaced and is
// written in place. Where the file system allows, the new file has no name until it is
// complete (O_TMPFILE), so that a process killed while writing leaves nothing behind.
#pragma once

#include <string>

enum class CaptureFormat { unknown, png, gif, mp4, webm };

// The format the file name's extension asks for (case does not matter); unknown for none.
CaptureFormat captureFormatOfName(const std::string& path);

// The format of a target: by its name's extension, else by the extension of the file a
// symbolic link (such as /dev/stdout) leads to; a device or a pipe without one gets
// fallback, as it always has. unknown when nothing says.
CaptureFormat captureFormatOfTarget(const std::string& path, CaptureFormat fallback);

// Whether target can be written: it is no directory, its folder exists and takes a new file
// (probed by making and removing a temporary file there), an existing file may be written,
// and its name is not too long. False with error saying why, in words.
bool outputFileCheck(const std::string& target, std::string& error);

// True when a and b name the same file, existing or not (hard and symbolic links count).
bool sameOutputFile(const std::string& a, const std::string& b);

struct OutputFile {
    std::string target;       // where the file goes, symbolic links followed
    std::string writtenPath;  // a name of the file being written (for the unnamed file, its
                              // descriptor under /proc/self/fd)
    bool inPlace = false;     // a device or a pipe, written as it is
    bool unnamed = false;     // made with O_TMPFILE: linked in at the commit
    int descriptor = -1;      // open for writing; whoever takes it over sets this to -1
};

// Opens the file to write: a new temporary file with the usual permissions beside a
// regular or new target, or the device or pipe itself. False with error when it cannot.
bool outputFileOpen(OutputFile& file, const std::string& target, std::string& error);
// The file is complete: closes the descriptor if still held and renames the temporary
// file over the target. False with error, the temporary file removed, when that fails.
bool outputFileCommit(OutputFile& file, std::string& error);
// The file is not wanted: closes the descriptor if still held and removes the temporary
// file. The target stays as it was.
void outputFileAbandon(OutputFile& file);
