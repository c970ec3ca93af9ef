// What the consoles of the Linux and the Windows builds do differently. The shared part is
// console_service.cpp; each build's console.cpp (native/, windows/) defines these.
// Nothing outside platform/ includes this.
#pragma once

#include <string>

// Remembers a failed write to standard output (result < 0, the reason in errno).
void consoleNoteOutput(int result);

// False when the program was given no standard output at all: writing nowhere is no failure.
bool consoleHasStandardOutput();
// True when standard output is a pipe or socket that nobody reads any more, seen after a
// failed write outside the console left only the stream's error flag.
bool consoleReaderGone();
// Clears the terminal or console and puts its cursor home; only while it is one.
void consoleTerminalClearScreen();
// Puts the terminal's or console's cursor at column and row (from 1); only while it is one.
void consoleTerminalSetCursor(int column, int row);
// Writes one error line, without its line feed, to standard error.
void consoleWriteErrorLine(const std::string& line);
