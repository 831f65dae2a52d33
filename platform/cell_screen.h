// A screen of PC text cells and the renderer that brings a terminal up to date with it.
//
// A cell is a code page 437 character and an attribute byte: background * 16 + foreground,
// foreground 0-15 (8-15 are the bright colours, shown bright, never bold), background 0-7.
// The renderer keeps what the terminal shows (front) and sends only the cells that changed in
// the next frame (back), moving the cursor only where the next changed cell is not adjacent,
// and hands the whole update back as one string for a single write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape { Hidden, Underline, HalfBlock };

class CellScreen {
 public:
  CellScreen(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // 0-based column and row; callers keep inside the screen.
  Cell& at(int column, int row) { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
  const Cell& at(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  void fill(Cell cell);

  // Hardware cursor: 0-based position and shape.
  int cursor_column = 0;
  int cursor_row = 0;
  CursorShape cursor_shape = CursorShape::Hidden;

 private:
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
};

class ScreenRenderer {
 public:
  // The bytes that turn the terminal's picture into `frame` (drawn from the terminal's top
  // left cell). The first call, the first after invalidate() and the first with a new frame
  // size paint every cell; nothing ever makes the terminal scroll, not even the bottom right
  // cell. Whatever else writes to the terminal must be followed by invalidate().
  std::string present(const CellScreen& frame);
  // The terminal's picture is unknown (cleared, resized, written by someone else).
  void invalidate();

 private:
  // Appends the shortest move of the cursor to a 0-based cell and notes it as the position.
  void move_to(std::string& out, const CellScreen& frame, int column, int row);

  std::vector<Cell> front_;
  int front_columns_ = 0;
  int front_rows_ = 0;
  // What the terminal is known to have in force; -1 when unknown.
  int term_attr_ = -1;
  int term_column_ = -1;  // also -1 after a write into the last column (wrap pending)
  int term_row_ = -1;
  int term_shape_ = -1;
};

// The escape sequences for an attribute (SGR) and a cursor shape, shared by every writer.
std::string sgr_for_attribute(std::uint8_t attr);
std::string cursor_shape_sequence(CursorShape shape);

}  // namespace platform
