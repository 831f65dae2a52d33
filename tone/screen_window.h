// Text on a terminal: the text window is every row but the bottom one, which text output never
// writes or scrolls. The terminal's scroll region is set to rows 1..rows-1, so scrolling the
// window leaves the bottom row alone. The window keeps its own cursor, writes each character as
// one cell in light grey on black, wraps at the right edge and scrolls on the window's last
// row; the terminal's cursor is brought to the window's cursor after every output step and stays
// hidden except while an answer is typed.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/cell_screen.h"
#include "platform/terminal.h"
#include "tone/text_output.h"

namespace tone {

// PC attribute of all text output: light grey (7) on black (0).
inline constexpr std::uint8_t kTextAttribute = 0x07;

class ScreenWindow final : public TextOutput {
 public:
  explicit ScreenWindow(ByteSink& sink) : TextOutput(sink, 80) {}

  // Starts on a terminal of `size`, whose cursor is at `cursor` (column, row), or on the bottom
  // row when the terminal did not say. Hides the cursor, sets the scroll region and, when the
  // cursor is on the bottom row, scrolls the window up once and starts on the row above.
  void start(platform::TerminalSize size, std::optional<std::pair<int, int>> cursor);

  // Moves the window's cursor (and the terminal's) to a cell of the window; the column may be
  // columns + 1, the place after a row's last cell.
  void move_cursor(int column, int row);
  // Shows the terminal's cursor in a shape, or hides it.
  void show_cursor(platform::CursorShape shape);
  // The terminal changed its size: the window follows, the cursor stays inside it.
  void resize(platform::TerminalSize size);
  // Takes a pending wrap to the next row, so that the terminal's cursor stands at a cell.
  void settle_cursor() override;
  // Gives the terminal back: whole-screen scrolling, default colours, the cursor visible in the
  // user's own shape, left where the last output put it.
  void finish() override;

  int rows() const { return rows_; }  // the whole screen; the window is rows 1..rows-1
  int row() const { return row_; }    // 1-based, always inside the window
  // The window's last row: the row above the bottom one.
  int window_last_row() const { return rows_ - 1; }
  // How often the window scrolled up (which moves the rows written before).
  unsigned long scrolls() const { return scrolls_; }

 private:
  void put_byte(std::uint8_t byte) override;
  void line_end() override;
  void sync_cursor() override;
  void append_cursor_move(int column, int row);
  void append_scroll_region();
  void scroll_window();

  int rows_ = 25;
  int row_ = 1;
  unsigned long scrolls_ = 0;
  // Where the terminal's own cursor is, 0 when not known (after the last column, after a
  // scroll region change), so that a move is sent only when needed.
  int terminal_column_ = 0;
  int terminal_row_ = 0;
};

}  // namespace tone
