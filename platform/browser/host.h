// The page's side of the browser platform (browser/display.js): the functions the
// C++ files call to reach the page, which holds the canvas, the 80 x 25 text screen and the
// keys. A run whose page has moved on to another run (Run pressed again) sees a key always
// waiting and its output dropped, so it ends within a frame.
#pragma once

#include <cstddef>
#include <cstdint>

// Yields to the browser (Asyncify's sleep) when the run has kept it waiting for a while:
// long console output and unpaced frames never freeze the page.
void browserYieldWhenDue();

extern "C" {
// Text for the text screen, as the console writes it: bytes, line feeds included.
void smokedots_console_write(const char* text, std::size_t length);
// Moves the text screen's cursor; column and row counted from 1, on the screen.
void smokedots_console_cursor(int column, int row);
void smokedots_console_clear();
// One error line (without "smokedots: " and the line feed) for the page and its editor.
void smokedots_report_error(const char* line);
// 1 when a key press (or a click) is waiting; take_key consumes one and returns 1, or
// returns 0 when none is waiting.
int smokedots_key_waiting();
int smokedots_take_key();
// Suspends the module until a key arrives or the run is retired (an Asyncify import).
void smokedots_wait_for_key();
// 1 while the page's player holds the show at the frame on the canvas (paused, no step
// and no key waiting); wait_for_release suspends the module until that may have changed.
int smokedots_frame_held();
void smokedots_wait_for_release();
// Frames computed unseen on the way to the start frame (a seek), now and then.
void smokedots_seek_progress(double frame, double startFrame);
// Graphics mode begins (1) or ends (0).
void smokedots_graphics_mode(int on);
// One presented frame, the show's frame number frame (from 0): the 64,000 palette indices
// and the same pixels as RGBA bytes.
void smokedots_display_present(const std::uint8_t* indices, const std::uint8_t* rgba, double frame);
// The screen as it stands, not a presented frame: graphics mode ended before any frame
// was presented, so the page's canvas shows video memory in the colours of the table.
void smokedots_display_show(const std::uint8_t* indices, const std::uint8_t* rgba);
// The run ends with this exit status.
void smokedots_run_ends(int status);
}
