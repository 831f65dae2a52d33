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

#include <cstdint>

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

}  // namespace tone
