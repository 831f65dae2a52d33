// Drawing the answer line on the terminal's text window.
//
// The answer stands from the window cursor's place at the start of the edit on, and goes on
// in column 1 of the next row past the right edge, scrolling the text window as print_text
// does. The view remembers where the answer began (corrected for every scroll of the window
// since) and how many cells of the screen hold answer text, so a change is drawn from its
// first changed position only, with the cells no longer used blanked.
//
// All output goes through the window (screen_window.h), so the bytes can be caught by a test.
#pragma once

#include <cstddef>

#include "platform/cell_screen.h"
#include "tone/screen_window.h"
#include "tone/answer_line/answer_keys.h"

namespace tone {

struct AnswerView {
  int start_column = 1;              // window column of the answer's first cell (may be columns+1)
  int start_row = 1;                 // its row when the window had scrolled `scrolls_at_start` times
  unsigned long scrolls_at_start = 0;
  std::size_t shown_length = 0;      // answer cells the screen shows text in
  platform::CursorShape shape = platform::CursorShape::Hidden;  // the cursor as last shown
};

// The answer begins at the window's cursor, empty.
void begin_view(AnswerView& view, const ScreenWindow& window);

// Draws the answer from `changed_from` to its end and blanks the cells it no longer uses.
// Nothing when changed_from is kUnchanged.
void draw_line(AnswerView& view, ScreenWindow& window, const LineState& state,
               std::size_t changed_from);

// Puts the window's (and the terminal's) cursor on the answer's cell `index`. The place just
// after a full row is shown at column 1 of the next row, which is scrolled in when needed.
void place_cursor(const AnswerView& view, ScreenWindow& window, std::size_t index);

// Leaves the window's cursor right after the answer's last character (after a full row: the
// place after its last cell, so that a line end goes to the next row, not one further).
void cursor_after_answer(const AnswerView& view, ScreenWindow& window, std::size_t length);

// Shows the terminal's cursor in the shape of the mode (underline replacing, half block
// inserting), or hides it; sends nothing when the shape is already shown.
void show_cursor_shape(AnswerView& view, ScreenWindow& window, platform::CursorShape shape);
platform::CursorShape shape_for_mode(bool insert_mode);

// Brings the screen up to date after a step of the key table: the answer from its first
// changed position, the cursor at the cursor index, the cursor's shape for the mode.
void show_step(AnswerView& view, ScreenWindow& window, const LineState& state,
               const LineEffects& effects);

}  // namespace tone
