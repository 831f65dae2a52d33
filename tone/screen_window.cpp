#include "tone/screen_window.h"

#include <algorithm>

#include "platform/ansi.h"
#include "platform/cp437.h"

namespace tone {

namespace ansi = platform::ansi;

void ScreenWindow::append_cursor_move(int column, int row) {
  pending_ += ansi::move_cursor(column, row);
  terminal_column_ = column;
  terminal_row_ = row;
}

void ScreenWindow::append_scroll_region() {
  // Rows 1 to rows-1 scroll, the bottom row stays. This homes the terminal's cursor.
  pending_ += ansi::set_scroll_region(1, window_last_row());
  terminal_column_ = 0;
  terminal_row_ = 0;
}

// The place after a row's last cell shows as that last cell.
void ScreenWindow::sync_cursor() {
  const int column = std::min(column_, columns_);
  if (terminal_column_ != column || terminal_row_ != row_) append_cursor_move(column, row_);
}

// The new last row is blank in the current colours, which are always the text attribute's.
void ScreenWindow::scroll_window() {
  pending_ += ansi::scroll_up(1);
  ++scrolls_;
}

void ScreenWindow::line_end() {
  if (row_ >= window_last_row()) {
    scroll_window();
    row_ = window_last_row();
  } else {
    ++row_;
  }
  column_ = 1;
}

void ScreenWindow::put_byte(std::uint8_t byte) {
  if (column_ > columns_) line_end();
  if (terminal_column_ != column_ || terminal_row_ != row_) append_cursor_move(column_, row_);
  pending_ += platform::cp437_glyph_utf8(byte);
  // After the last column the terminal waits to wrap: its cursor is then not at a cell.
  terminal_column_ = column_ < columns_ ? column_ + 1 : 0;
  ++column_;
}

void ScreenWindow::start(platform::TerminalSize size, std::optional<std::pair<int, int>> cursor) {
  columns_ = std::max(size.columns, 1);
  rows_ = std::max(size.rows, 2);
  const auto [column, row] = cursor.value_or(std::pair{1, rows_});
  column_ = std::clamp(column, 1, columns_);
  pending_ += ansi::kHideCursor;
  pending_ += platform::sgr_for_attribute(kTextAttribute);
  append_scroll_region();
  if (row >= rows_) {
    scroll_window();
    row_ = window_last_row();
  } else {
    row_ = std::max(row, 1);
  }
  sync_cursor();
  flush();
}

void ScreenWindow::move_cursor(int column, int row) {
  column_ = std::clamp(column, 1, columns_ + 1);
  row_ = std::clamp(row, 1, window_last_row());
  sync_cursor();
  flush();
}

void ScreenWindow::show_cursor(platform::CursorShape shape) {
  pending_ += platform::cursor_shape_sequence(shape);
  flush();
}

void ScreenWindow::resize(platform::TerminalSize size) {
  columns_ = std::max(size.columns, 1);
  rows_ = std::max(size.rows, 2);
  column_ = std::min(column_, columns_ + 1);
  row_ = std::min(row_, window_last_row());
  append_scroll_region();
  sync_cursor();
  flush();
}

void ScreenWindow::settle_cursor() {
  if (column_ > columns_) line_end();
  sync_cursor();
  flush();
}

void ScreenWindow::finish() {
  pending_ += ansi::kResetScrollRegionKeepCursor;
  pending_ += ansi::kResetAttributes;
  pending_ += ansi::kDefaultCursorShape;
  pending_ += ansi::kShowCursor;
  flush();
}

}  // namespace tone
