/*
 * Turns the console's text and cursor requests into terminal bytes: each public call appends to
 * `pending` through text, put_byte and line_end, then sync_cursor adds a cursor move only when the
 * tracked terminal cursor differs, and flush hands the bytes to the sink once. A Stream console
 * skips cursor tracking and wrapping, writing each byte as its UTF-8 glyph with CR LF line ends. A
 * Screen console wraps lazily: writing the last column leaves `column` at columns + 1, and the
 * move to the next row happens only when another byte comes. start_screen or start_stream has to
 * run first to set the kind and size.
 */
#include "tone/console_output.h"

#include <algorithm>
#include <string>

#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/keys.h"

namespace tone {

namespace {

namespace ansi = platform::ansi;

void append_cursor_move(Console& c, int column, int row) {
  c.pending += ansi::move_cursor(column, row);
  c.terminal_column = column;
  c.terminal_row = row;
}

void append_scroll_region(Console& c) {
  // Rows 1 to rows-1 scroll, the bottom row stays. This homes the terminal's cursor.
  c.pending += ansi::set_scroll_region(1, window_last_row(c));
  // Zero forces the next sync_cursor to send a move, whatever place the terminal homed to.
  c.terminal_column = 0;
  c.terminal_row = 0;
}

// Brings the terminal's cursor to the program's (the place after a row's last cell shows as
// that last cell).
void sync_cursor(Console& c) {
  if (c.kind != ConsoleKind::Screen) return;
  // The place after a row's last cell is columns + 1, which the terminal cannot address; with 80
  // columns, column 81 is sent as 80.
  const int column = std::min(c.column, c.columns);
  if (c.terminal_column != column || c.terminal_row != c.row) append_cursor_move(c, column, c.row);
}

void flush(Console& c) {
  if (c.pending.empty()) return;
  if (c.sink) c.sink->write(c.pending);
  c.pending.clear();
}

// The new last row is blank in the current colours, which are always the text attribute's.
void scroll_window(Console& c) {
  c.pending += ansi::scroll_up(1);
  ++c.scrolls;
}

void line_end(Console& c) {
  if (c.kind == ConsoleKind::Stream) {
    c.pending += "\r\n";
    c.column = 1;
    return;
  }
  // On the window's last row (row 24 of 25) the window scrolls and the row stays 24; elsewhere the
  // row just goes down one.
  if (c.row >= window_last_row(c)) {
    scroll_window(c);
    c.row = window_last_row(c);
  } else {
    ++c.row;
  }
  c.column = 1;
}

void put_byte(Console& c, std::uint8_t byte) {
  if (c.kind == ConsoleKind::Stream) {
    c.pending += platform::cp437_glyph_utf8(byte);
    ++c.column;
    return;
  }
  // The deferred wrap: a full row moves to the next row only now that a further byte needs a cell,
  // so a row that ends exactly at the edge does not scroll early.
  if (c.column > c.columns) line_end(c);
  if (c.terminal_column != c.column || c.terminal_row != c.row) {
    append_cursor_move(c, c.column, c.row);
  }
  c.pending += platform::cp437_glyph_utf8(byte);
  // After the last column the terminal waits to wrap: its cursor is then not at a cell.
  c.terminal_column = c.column < c.columns ? c.column + 1 : 0;
  ++c.column;
}

void text(Console& c, std::string_view cp437) {
  for (const char byte : cp437) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == platform::ch::kCarriageReturn || code == platform::ch::kLineFeed) {
      line_end(c);
    } else {
      put_byte(c, code);
    }
  }
}

}  // namespace

void start_screen(Console& c, platform::TerminalSize size,
                  std::optional<std::pair<int, int>> cursor) {
  c.kind = ConsoleKind::Screen;
  c.columns = std::max(size.columns, 1);
  c.rows = std::max(size.rows, 2);
  // Without a reported cursor the console starts as if on the bottom row, which the branch below
  // treats like a cursor found there.
  const auto [column, row] = cursor.value_or(std::pair{1, c.rows});
  c.column = std::clamp(column, 1, c.columns);
  c.pending += ansi::kHideCursor;
  c.pending += platform::sgr_for_attribute(kTextAttribute);
  append_scroll_region(c);
  // The bottom row lies outside the text window, so a cursor there scrolls the window once and the
  // output starts on the row above.
  if (row >= c.rows) {
    scroll_window(c);
    c.row = window_last_row(c);
  } else {
    c.row = std::max(row, 1);
  }
  sync_cursor(c);
  flush(c);
}

void start_stream(Console& c) {
  c.kind = ConsoleKind::Stream;
  c.columns = kStreamColumns;
  c.column = 1;
  c.row = 1;
}

void print_text(Console& c, std::string_view cp437) {
  text(c, cp437);
  sync_cursor(c);
  flush(c);
}

void new_line(Console& c) {
  line_end(c);
  sync_cursor(c);
  flush(c);
}

void print_line(Console& c, std::string_view cp437) {
  const int left = c.columns - c.column + 1;
  // Text longer than what is left of the current row starts on a new row; with 80 columns at
  // column 75, 6 cells remain, so 10 bytes go to the next row first. At column 1 nothing can be
  // gained and the text simply wraps.
  if (static_cast<long>(cp437.size()) > left && c.column != 1) line_end(c);
  text(c, cp437);
  line_end(c);
  sync_cursor(c);
  flush(c);
}

void move_cursor(Console& c, int column, int row) {
  // columns + 1 is allowed so a caller can stand after a full row's last cell; rows are kept
  // inside the text window.
  c.column = std::clamp(column, 1, c.columns + 1);
  c.row = std::clamp(row, 1, window_last_row(c));
  sync_cursor(c);
  flush(c);
}

void show_cursor(Console& c, platform::CursorShape shape) {
  if (c.kind != ConsoleKind::Screen) return;
  c.pending += platform::cursor_shape_sequence(shape);
  flush(c);
}

void send_raw(Console& c, std::string_view bytes) {
  c.pending += bytes;
  flush(c);
}

void resize_screen(Console& c, platform::TerminalSize size) {
  if (c.kind != ConsoleKind::Screen) return;
  c.columns = std::max(size.columns, 1);
  c.rows = std::max(size.rows, 2);
  // A smaller screen could leave the cursor outside the new window; it is pulled back in before
  // the new scroll region is sent.
  c.column = std::min(c.column, c.columns + 1);
  c.row = std::min(c.row, window_last_row(c));
  append_scroll_region(c);
  sync_cursor(c);
  flush(c);
}

void settle_cursor(Console& c) {
  // A column past the last one is a pending wrap, taken here so that the terminal's cursor stands
  // on a real cell, scrolling if needed.
  if (c.kind == ConsoleKind::Screen && c.column > c.columns) line_end(c);
  sync_cursor(c);
  flush(c);
}

void finish_screen(Console& c) {
  if (c.kind != ConsoleKind::Screen) return;
  // Unlike a plain scroll-region reset, this keeps the terminal's cursor where the last output
  // left it.
  c.pending += ansi::kResetScrollRegionKeepCursor;
  c.pending += ansi::kResetAttributes;
  c.pending += ansi::kDefaultCursorShape;
  c.pending += ansi::kShowCursor;
  flush(c);
}

}  // namespace tone
