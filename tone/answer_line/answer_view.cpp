#include "tone/answer_line/answer_view.h"

#include <algorithm>
#include <string>

namespace tone {

namespace {

struct Place {
  int column;
  int row;
};

// Cells from column 1 of the answer's first row to the answer's cell `index`.
long offset_of(const AnswerView& view, std::size_t index) {
  return view.start_column - 1 + static_cast<long>(index);
}

// The answer's first row now: every scroll of the window since the start moved it up one.
long start_row_now(const AnswerView& view, const ScreenWindow& window) {
  return view.start_row - static_cast<long>(window.scrolls() - view.scrolls_at_start);
}

// The cell that shows the answer's character `index`; the row may lie outside the window.
Place cell_of(const AnswerView& view, const ScreenWindow& window, std::size_t index) {
  const long offset = offset_of(view, index);
  return {static_cast<int>(offset % window.columns()) + 1,
          static_cast<int>(start_row_now(view, window) + offset / window.columns())};
}

// Where drawing of `index` starts, in the window's own form: at a row's start (other than
// the answer's first cell) that is the place after the previous row's last cell, so the
// window wraps, and scrolls, when the character is written, just as print_text does.
Place draw_place(const AnswerView& view, const ScreenWindow& window, std::size_t index) {
  const Place cell = cell_of(view, window, index);
  if (cell.column == 1 && offset_of(view, index) > 0 && cell.row - 1 >= 1) {
    return {window.columns() + 1, cell.row - 1};
  }
  return cell;
}

// The first index whose cell is still on the screen (on a very small window a long answer
// pushes its first rows out at the top).
std::size_t first_visible_index(const AnswerView& view, const ScreenWindow& window) {
  const long hidden_rows = 1 - start_row_now(view, window);
  if (hidden_rows <= 0) return 0;
  const long index = hidden_rows * window.columns() - (view.start_column - 1);
  return static_cast<std::size_t>(std::max(index, 0L));
}

}  // namespace

void begin_view(AnswerView& view, const ScreenWindow& window) {
  view.start_column = window.column();
  view.start_row = window.row();
  view.scrolls_at_start = window.scrolls();
  view.shown_length = 0;
}

void draw_line(AnswerView& view, ScreenWindow& window, const LineState& state,
               std::size_t changed_from) {
  if (changed_from == kUnchanged) return;
  const std::size_t end = std::max(view.shown_length, state.length);
  const std::size_t from = std::max(changed_from, first_visible_index(view, window));
  if (from < end) {
    const Place place = draw_place(view, window, from);
    window.move_cursor(place.column, place.row);
    // The key table never puts a carriage return or line feed into the line, so print_text
    // shows every byte here as its glyph.
    std::string out;
    if (from < state.length) out.append(state.text().substr(from));
    out.append(end - std::max(from, state.length), ' ');
    window.print_text(out);
  }
  view.shown_length = state.length;
}

void place_cursor(const AnswerView& view, ScreenWindow& window, std::size_t index) {
  Place cell = cell_of(view, window, index);
  // Only the place after a line that exactly fills its last row can lie below the window.
  while (cell.row > window.window_last_row()) {
    window.move_cursor(1, window.window_last_row());
    window.new_line();
    --cell.row;
  }
  window.move_cursor(cell.column, std::max(cell.row, 1));
}

void cursor_after_answer(const AnswerView& view, ScreenWindow& window, std::size_t length) {
  const Place place = draw_place(view, window, length);
  window.move_cursor(place.column, std::clamp(place.row, 1, window.window_last_row()));
}

platform::CursorShape shape_for_mode(bool insert_mode) {
  return insert_mode ? platform::CursorShape::HalfBlock : platform::CursorShape::Underline;
}

void show_cursor_shape(AnswerView& view, ScreenWindow& window, platform::CursorShape shape) {
  if (shape == view.shape) return;
  window.show_cursor(shape);
  view.shape = shape;
}

void show_step(AnswerView& view, ScreenWindow& window, const LineState& state,
               const LineEffects& effects) {
  draw_line(view, window, state, effects.changed_from);
  if (effects.text_changed() || effects.cursor_moved) place_cursor(view, window, state.cursor);
  if (effects.mode_changed) show_cursor_shape(view, window, shape_for_mode(state.insert_mode));
}

}  // namespace tone
