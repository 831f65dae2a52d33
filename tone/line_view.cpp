#include "tone/line_view.h"

#include <algorithm>
#include <string>

namespace tone {

namespace {

struct Place {
  int column;
  int row;
};

// Cells from column 1 of the answer's first row to the answer's cell `index`.
long offset_of(const LineView& view, std::size_t index) {
  return view.start_column - 1 + static_cast<long>(index);
}

// The answer's first row now: every scroll of the window since the start moved it up one.
long start_row_now(const LineView& view, const Console& console) {
  return view.start_row - static_cast<long>(console.scrolls - view.scrolls_at_start);
}

// The cell that shows the answer's character `index`; the row may lie outside the window.
Place cell_of(const LineView& view, const Console& console, std::size_t index) {
  const long offset = offset_of(view, index);
  return {static_cast<int>(offset % console.columns) + 1,
          static_cast<int>(start_row_now(view, console) + offset / console.columns)};
}

// Where drawing of `index` starts, in the console's own form: at a row's start (other than
// the answer's first cell) that is the place after the previous row's last cell, so the
// console wraps, and scrolls, when the character is written, just as print_text does.
Place draw_place(const LineView& view, const Console& console, std::size_t index) {
  const Place cell = cell_of(view, console, index);
  if (cell.column == 1 && offset_of(view, index) > 0 && cell.row - 1 >= 1) {
    return {console.columns + 1, cell.row - 1};
  }
  return cell;
}

// The first index whose cell is still on the screen (on a very small window a long answer
// pushes its first rows out at the top).
std::size_t first_visible_index(const LineView& view, const Console& console) {
  const long hidden_rows = 1 - start_row_now(view, console);
  if (hidden_rows <= 0) return 0;
  const long index = hidden_rows * console.columns - (view.start_column - 1);
  return static_cast<std::size_t>(std::max(index, 0L));
}

}  // namespace

void begin_view(LineView& view, const Console& console) {
  view.start_column = console.column;
  view.start_row = console.row;
  view.scrolls_at_start = console.scrolls;
  view.shown_length = 0;
}

void draw_line(LineView& view, Console& console, const LineState& state,
               std::size_t changed_from) {
  if (changed_from == kUnchanged) return;
  const std::size_t end = std::max(view.shown_length, state.length);
  const std::size_t from = std::max(changed_from, first_visible_index(view, console));
  if (from < end) {
    const Place place = draw_place(view, console, from);
    move_cursor(console, place.column, place.row);
    // The key table never puts a carriage return or line feed into the line, so print_text
    // shows every byte here as its glyph.
    std::string out;
    if (from < state.length) out.append(state.text().substr(from));
    out.append(end - std::max(from, state.length), ' ');
    print_text(console, out);
    ++view.redraws;
  }
  view.shown_length = state.length;
}

void place_cursor(const LineView& view, Console& console, std::size_t index) {
  Place cell = cell_of(view, console, index);
  // Only the place after a line that exactly fills its last row can lie below the window.
  while (cell.row > window_last_row(console)) {
    move_cursor(console, 1, window_last_row(console));
    new_line(console);
    --cell.row;
  }
  move_cursor(console, cell.column, std::max(cell.row, 1));
}

void cursor_after_answer(const LineView& view, Console& console, std::size_t length) {
  const Place place = draw_place(view, console, length);
  move_cursor(console, place.column, std::clamp(place.row, 1, window_last_row(console)));
}

platform::CursorShape shape_for_mode(bool insert_mode) {
  return insert_mode ? platform::CursorShape::HalfBlock : platform::CursorShape::Underline;
}

void show_cursor_shape(LineView& view, Console& console, platform::CursorShape shape) {
  if (shape == view.shape) return;
  show_cursor(console, shape);
  view.shape = shape;
}

void show_step(LineView& view, Console& console, const LineState& state,
               const LineEffects& effects) {
  draw_line(view, console, state, effects.changed_from);
  if (effects.text_changed() || effects.cursor_moved) place_cursor(view, console, state.cursor);
  if (effects.mode_changed) show_cursor_shape(view, console, shape_for_mode(state.insert_mode));
}

}  // namespace tone
