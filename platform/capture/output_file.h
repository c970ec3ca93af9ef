// The files that the show writes (the screenshot and the recording): what kind of file a
// name asks for, the check before the show that the file can be made, and the writing
// itself. A regular file is written as a new file in the target's folder and put under the
// target's name only when it is complete, so a failed write never leaves a half-written
// file under the target's name nor destroys an earlier one; a device or a pipe cannot be
// replaced and is written in place. Where the file system allows, the new file has no
// name until it is complete (O_TMPFILE), so that a process killed while writing leaves
// nothing behind.
//
// The target is resolved once, at the check: a symbolic link there is followed then (not
// one in a shared sticky folder that another user owns), the folder the file goes in is
// opened and held, and what stood under the name is remembered. Everything later happens
// relative to that folder's descriptor, and the file is put in place only while the name
// still holds what was checked (nothing, or the same file): a link or another file put
// there during the show is never written through nor replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class CaptureFormat { unknown, png, gif, mp4, webm };

// The format the file name's extension asks for (case does not matter); unknown for none.
CaptureFormat captureFormatOfName(const std::string& path);

// The format of a target: by its name's extension, else by the extension of the file a
// symbolic link (such as /dev/stdout) leads to; a device or a pipe without one gets
// fallback, as it always has. unknown when nothing says.
CaptureFormat captureFormatOfTarget(const std::string& path, CaptureFormat fallback);

// A folder held open (O_PATH; on Windows a handle that keeps it from being renamed or
// removed) from the check to the commit; shared by the targets in it. Device and inode
// are a Windows file's volume serial number and file index.
struct OutputFolder {
    int descriptor = -1;
    void* handle = nullptr;  // Windows
    std::string path;        // resolved, for pathconf and for FFmpeg when /proc is missing
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    ~OutputFolder();
};
using OutputFolders = std::vector<std::shared_ptr<OutputFolder>>;

// Which file a target is: an existing file or device by its device and inode, a new one
// by its folder's and its name.
struct OutputIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string name;  // empty for an existing file
    bool operator==(const OutputIdentity&) const = default;
};

// A target as the check found it.
struct OutputTarget {
    std::string path;                      // as the user named it
    bool inPlace = false;                  // a device or a pipe, written as it is
    std::shared_ptr<OutputFolder> folder;  // where a regular or new file goes
    std::string name;                      // its name in folder
    bool existed = false;                  // a regular file stood there
    std::uint64_t device = 0;              // of the existing file, or of the device
    std::uint64_t inode = 0;
};

// Resolves and checks target: it is no directory, its folder exists and takes a new file
// (probed by making and removing a temporary file there), an existing file may be
// written, and its name is not too long. A folder already in folders is shared, a new one
// added. False with error saying why, in words.
bool outputTargetPrepare(OutputTarget& target, const std::string& path, OutputFolders& folders,
                         std::string& error);
OutputIdentity outputTargetIdentity(const OutputTarget& target);

// Whether target can be written (outputTargetPrepare, then let go).
bool outputFileCheck(const std::string& target, std::string& error);

// True when a and b name the same file, existing or not (hard and symbolic links count).
bool sameOutputFile(const std::string& a, const std::string& b);

// True when the existing file or device of the prepared target is the file at path (the
// script), or standard output (the null device excepted, which takes anything).
bool outputTargetIsFile(const OutputTarget& target, const char* path);
bool outputTargetIsStandardOutput(const OutputTarget& target);

struct OutputFile {
    OutputTarget target;
    std::string writtenPath;    // a name by which the file being written can be opened again
                                // (its descriptor under /proc/self/fd where there is one)
    std::string temporaryName;  // in the folder; empty for the unnamed file
    bool inPlace = false;       // a device or a pipe, written as it is
    bool unnamed = false;       // made with O_TMPFILE: linked in at the commit
    int descriptor = -1;        // open for writing; whoever takes it over sets this to -1
};

// Opens the file to write for a prepared target: a new file with the usual permissions in
// the target's folder, or the device or pipe itself once it is still the one checked.
// False with error when it cannot.
bool outputFileOpen(OutputFile& file, const OutputTarget& target, std::string& error);
// The same for a target not prepared before.
bool outputFileOpen(OutputFile& file, const std::string& target, std::string& error);
// The file is complete: closes the descriptor if still held and puts the file under the
// target's name, if that still holds what the check found. False with error, the new file
// removed, when that fails. Stale temporary files of crashed runs in the folder go too.
bool outputFileCommit(OutputFile& file, std::string& error);
// The file is not wanted: closes the descriptor if still held and removes the temporary
// file. The target stays as it was.
void outputFileAbandon(OutputFile& file);
