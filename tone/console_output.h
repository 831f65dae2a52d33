// The tone program's console: print_line, print_text and new_line over a text window.
//
// On a terminal (Screen) the text window is every row but the bottom one, which text output
// never writes or scrolls: the terminal's scroll region is set to rows 1..rows-1, so scrolling
// the window leaves the bottom row alone. The program keeps its own cursor, writes each
// character as one cell in light grey on black, wraps at the right edge and scrolls on the
// window's last row; the terminal's cursor is brought to the program's cursor after every
// output step and stays hidden except while an answer is typed.
//
// When standard output is not a terminal (Stream), text goes there as UTF-8, each line end as
// CR LF, and the column counts the bytes written since the last line end. Nothing wraps.
//
// Every function here only decides and appends bytes; the bytes leave through `sink`, once per
// call, so a test can read them (or feed them to a terminal emulator) without a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cell_screen.h"
#include "platform/terminal.h"
#include "tone/byte_sink.h"

namespace tone {

enum class ConsoleKind { Screen, Stream };

// PC attribute of all text output: light grey (7) on black (0).
inline constexpr std::uint8_t kTextAttribute = 0x07;
// Column count of a Stream console, for print_line's fit test.
inline constexpr int kStreamColumns = 80;

struct Console {
  ConsoleKind kind = ConsoleKind::Stream;
  int columns = kStreamColumns;  // screen width
  int rows = 25;                 // whole screen; the text window is rows 1..rows-1
  int column = 1;                // 1-based; columns + 1 after a row's last cell was written
  int row = 1;                   // 1-based, always inside the text window
  unsigned long scrolls = 0;     // how often the text window scrolled up (moves earlier rows)
  ByteSink* sink = nullptr;      // where the bytes go

  // Screen only: where the terminal's own cursor is, 0 when not known (after the last
  // column, after a scroll region change), so that a move is sent only when needed.
  int terminal_column = 0;
  int terminal_row = 0;
  std::string pending;  // bytes of the call in progress
};

// The text window's last row (Screen): the row above the bottom one.
inline int window_last_row(const Console& console) { return console.rows - 1; }

// A console on a terminal of `size`, whose cursor is at `cursor` (column, row), or on the
// bottom row when the terminal did not say. Hides the cursor, sets the scroll region and, when
// the cursor is on the bottom row, scrolls the window up once and starts on the row above.
void start_screen(Console& console, platform::TerminalSize size,
                  std::optional<std::pair<int, int>> cursor);
// A console on a byte stream.
void start_stream(Console& console);

// The reader of the console's bytes has gone.
inline bool output_closed(const Console& console) {
  return console.sink != nullptr && console.sink->closed();
}

void print_text(Console& console, std::string_view cp437);
void new_line(Console& console);
void print_line(Console& console, std::string_view cp437);

// Moves the program's cursor (and the terminal's) to a cell of the text window; the column may
// be columns + 1, the place after a row's last cell.
void move_cursor(Console& console, int column, int row);
// Shows the terminal's cursor in a shape, or hides it (Screen only).
void show_cursor(Console& console, platform::CursorShape shape);
// Sends bytes as they are (a bell, say) without touching the console's state.
void send_raw(Console& console, std::string_view bytes);
// The terminal changed its size: the window follows, the cursor stays inside it.
void resize_screen(Console& console, platform::TerminalSize size);
// Before writing around the console (a report written straight to the terminal): makes sure
// the terminal's cursor stands at a cell, taking a pending wrap to the next row.
void settle_cursor(Console& console);
// Gives the terminal back: whole-screen scrolling, default colours, the cursor visible in the
// user's own shape, left where the last output put it.
void finish_screen(Console& console);

}  // namespace tone
