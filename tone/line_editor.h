// edit_line: takes one answer line, from the terminal's keys or from a redirected input's bytes,
// and shows it while it is taken.
//
// A redirected input's bytes are keys with those characters. A carriage return ends the line,
// and so does a line feed, except right after a carriage return (CR LF is one line end, even
// when the LF comes at the next prompt). Every other byte goes through the answer line's key
// table: 8 deletes left, 27 erases the line, 3 is a break, control characters act or beep as
// the table says. The end of the input is error 62.
//
// Where the answer is drawn: on the terminal's text window when one shows it (standard output,
// or the terminal itself when only standard input is the terminal); when standard output is
// not a terminal the answer is also written there, whole, when its line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "tone/console_output.h"
#include "tone/line_edit_keys.h"
#include "tone/program_state.h"

namespace tone {

// Reads one answer into `line`, returning on Enter. Throws BreakRequest (Ctrl+C, Ctrl+Break),
// ProgramError 62 (end of a redirected input) or StopRequest (a signal, a closed terminal).
void edit_line(ProgramState& state, LineState& line);

// What a byte of a redirected input is.
enum class InputByte {
  Key,      // a key for the key table
  LineEnd,  // CR, or LF on its own
  Swallow,  // the LF of a CR LF
};
// Classifies one byte; `after_carriage_return` carries the CR of a CR LF to the next byte.
InputByte classify_input_byte(std::uint8_t byte, bool& after_carriage_return);

// Where the answer sits on a screen console: its first cell (the console's cursor when the
// answer begins, which must stand at a cell), and how much of it is shown.
struct AnswerView {
  int start_column = 1;
  int start_row = 1;
  unsigned long scrolls_at_start = 0;  // the console's scroll count when the answer began
  std::size_t shown = 0;               // cells the answer uses now
};
AnswerView begin_answer(const Console& console);
// The console position of answer index `index` (column, row). An index whose cell would lie
// below the window's last row is the place after the last cell of that row, from which the
// next character wraps and scrolls the window.
std::pair<int, int> answer_place(const Console& console, const AnswerView& view, std::size_t index);
// Draws the answer from index `changed_from` on (kUnchanged: nothing changed), blanks the cells
// it no longer uses and puts the cursor at index `cursor`.
void draw_answer(Console& console, AnswerView& view, std::string_view text,
                 std::size_t changed_from, std::size_t cursor);

}  // namespace tone
