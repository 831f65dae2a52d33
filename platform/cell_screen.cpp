#include "platform/cell_screen.h"

#include <algorithm>
#include <array>

#include "platform/ansi.h"
#include "platform/cp437.h"

namespace platform {
namespace {

// The PC numbers its eight base colours blue=1, green=2, red=4 (bits B, G, R); ANSI numbers
// them red=1, green=2, blue=4. Index: PC colour 0-7; value: ANSI colour 0-7.
constexpr std::array<int, 8> kAnsiColourForPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Foreground 0-7 is SGR 30-37; the bright foregrounds 8-15 are SGR 90-97 (the PC's intensity
// bit is a colour of its own, not bold). Background 0-7 is SGR 40-47; the attribute's top bit
// (blink on a PC) has no place here and is ignored.
int sgr_foreground(std::uint8_t attr) {
  const int fg = attr & 0x0F;
  return fg < 8 ? 30 + kAnsiColourForPc[static_cast<std::size_t>(fg)]
                : 90 + kAnsiColourForPc[static_cast<std::size_t>(fg - 8)];
}
int sgr_background(std::uint8_t attr) {
  return 40 + kAnsiColourForPc[static_cast<std::size_t>((attr >> 4) & 0x07)];
}

// The shortest SGR that changes the terminal from attribute `from` (-1: unknown) to `to`.
// Only colours are ever set, so nothing else needs resetting once the colours are known.
void append_sgr_change(std::string& out, int from, std::uint8_t to) {
  if (from < 0) {
    out += sgr_for_attribute(to);
    return;
  }
  const auto from_attr = static_cast<std::uint8_t>(from);
  const bool fg_changed = sgr_foreground(from_attr) != sgr_foreground(to);
  const bool bg_changed = sgr_background(from_attr) != sgr_background(to);
  if (!fg_changed && !bg_changed) return;
  out += "\x1b[";
  if (fg_changed) out += std::to_string(sgr_foreground(to));
  if (fg_changed && bg_changed) out += ';';
  if (bg_changed) out += std::to_string(sgr_background(to));
  out += 'm';
}

// Rewriting unchanged cells costs their glyphs' bytes; past this many cells a cursor move is
// never longer.
constexpr int kLongestRewrite = 4;

}  // namespace

CellScreen::CellScreen(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      cells_(static_cast<std::size_t>(columns_ * rows_)) {}

void CellScreen::fill(Cell cell) { std::fill(cells_.begin(), cells_.end(), cell); }

std::string sgr_for_attribute(std::uint8_t attr) {
  return "\x1b[0;" + std::to_string(sgr_foreground(attr)) + ';' +
         std::to_string(sgr_background(attr)) + 'm';
}

std::string cursor_shape_sequence(CursorShape shape) {
  switch (shape) {
    case CursorShape::Hidden:
      return std::string{ansi::kHideCursor};
    case CursorShape::Underline:
      return std::string{ansi::kShowCursor} + "\x1b[4 q";  // DECSCUSR 4: steady underline
    case CursorShape::HalfBlock:
      // No terminal draws half a cell; the steady block (DECSCUSR 2) is the nearest shape.
      return std::string{ansi::kShowCursor} + "\x1b[2 q";
  }
  return {};
}

void ScreenRenderer::invalidate() {
  front_.clear();
  front_columns_ = 0;
  front_rows_ = 0;
  term_attr_ = -1;
  term_column_ = -1;
  term_row_ = -1;
  term_shape_ = -1;
}

void ScreenRenderer::move_to(std::string& out, const CellScreen& frame, int column, int row) {
  if (term_row_ == row && term_column_ == column) return;
  std::string best = ansi::move_cursor(column + 1, row + 1);
  const auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (term_row_ >= 0) {
    const std::string vertical = row > term_row_ ? ansi::cursor_down(row - term_row_)
                                                 : ansi::cursor_up(term_row_ - row);
    if (term_column_ >= 0) {
      const int gap = column - term_column_;
      if (gap > 0) {
        consider(vertical + ansi::cursor_forward(gap));
      } else if (gap < 0) {
        consider(vertical + ansi::cursor_back(-gap));
      } else {
        consider(vertical);
      }
      // Writing the unchanged cells in between again moves the cursor too, and for a short
      // gap of plain characters in the colours in force it is the cheapest move of all.
      if (row == term_row_ && gap > 0 && gap <= kLongestRewrite) {
        std::string rewrite;
        bool possible = true;
        for (int c = term_column_; c < column && possible; ++c) {
          const Cell& cell = frame.at(c, row);
          possible = cell.attr == term_attr_;
          rewrite += cp437_glyph_utf8(cell.ch);
        }
        if (possible) consider(std::move(rewrite));
      }
    }
    // Carriage return finds column 1 even when the column is not known (after the last one).
    consider("\r" + vertical + ansi::cursor_forward(column));
  }
  out += best;
  term_column_ = column;
  term_row_ = row;
}

std::string ScreenRenderer::present(const CellScreen& frame) {
  const int columns = frame.columns();
  const int rows = frame.rows();
  const bool repaint = front_columns_ != columns || front_rows_ != rows;
  if (repaint) {
    front_.assign(static_cast<std::size_t>(columns * rows), Cell{});
    front_columns_ = columns;
    front_rows_ = rows;
    // A terminal that changed size may have moved the cursor on its own.
    term_column_ = -1;
    term_row_ = -1;
  }
  std::string out;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& want = frame.at(column, row);
      Cell& shown = front_[static_cast<std::size_t>(row * columns + column)];
      if (!repaint && shown == want) continue;
      move_to(out, frame, column, row);
      if (term_attr_ != want.attr) {
        append_sgr_change(out, term_attr_, want.attr);
        term_attr_ = want.attr;
      }
      out += cp437_glyph_utf8(want.ch);
      shown = want;
      // After the last column the terminal either waits to wrap (when this is its last
      // column too) or stands one further; only a carriage return or an absolute move is
      // sure of the column then. Neither ever scrolls, even at the bottom right cell.
      term_column_ = column + 1 < columns ? column + 1 : -1;
    }
  }
  if (frame.cursor_shape == CursorShape::Hidden) {
    if (term_shape_ != static_cast<int>(CursorShape::Hidden)) out += ansi::kHideCursor;
  } else {
    move_to(out, frame, std::clamp(frame.cursor_column, 0, columns - 1),
            std::clamp(frame.cursor_row, 0, rows - 1));
    if (term_shape_ != static_cast<int>(frame.cursor_shape)) {
      const std::string sequence = cursor_shape_sequence(frame.cursor_shape);
      // Already visible: changing the shape is enough.
      const bool visible = term_shape_ == static_cast<int>(CursorShape::Underline) ||
                           term_shape_ == static_cast<int>(CursorShape::HalfBlock);
      out += visible ? sequence.substr(ansi::kShowCursor.size()) : sequence;
    }
  }
  term_shape_ = static_cast<int>(frame.cursor_shape);
  return out;
}

}  // namespace platform
