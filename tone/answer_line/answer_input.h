// edit_line: takes one answer line, from the terminal's keys or from a redirected input's bytes,
// and shows it while it is taken.
//
// A redirected input's bytes are keys with those characters. A carriage return ends the line,
// and so does a line feed, except right after a carriage return (CR LF is one line end, even
// when the LF comes at the next prompt). Every other byte goes through the answer line's key
// table: 8 deletes left, 27 erases the line, 3 is a break, control characters act or beep as
// the table says. The end of the input is error 62.
//
// A character that arrives as UTF-8 (typed, pasted or piped: PcKey::typed_as_character) goes
// into the answer as that character, also where its code page 437 code is a control key's (a
// note is 13, Enter's code; a heart is 3, Ctrl+C's): it never acts as that key.
//
// After a stop, when the program has the terminal again, the terminal is asked where its cursor
// is (the shell may have scrolled), and the prompt and the answer typed so far are drawn again
// on that row, with the key legend when it was shown.
//
// Where the answer is drawn: on the terminal's text window when one shows it (standard output,
// or the terminal itself when only standard input is the terminal); when standard output is
// not a terminal the answer is also written there, whole, when its line ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/key_input.h"
#include "platform/terminal.h"
#include "tone/answer_line/answer_keys.h"
#include "tone/beeper.h"
#include "tone/screen_window.h"
#include "tone/text_stream.h"

namespace tone {

// Where the answer shows while it is typed.
struct AnswerScreen {
  // The window it is drawn on: the text's own window on a terminal, or the terminal's window
  // when only the keys come from it; null when no terminal shows the answer.
  ScreenWindow* window = nullptr;
  // The window is the terminal's, apart from the text: the answer's line end goes there too.
  bool apart_from_text = false;
  // A redirected standard output, which gets the answer, whole, when its line ends.
  TextStream* echo = nullptr;
  // The terminal whose size the window follows; null in tests without one.
  const platform::TerminalSession* terminal = nullptr;
  // Asks the terminal where its cursor is ({column, row}); empty in tests without one.
  std::function<std::optional<std::pair<int, int>>()> ask_cursor;
};

// What the answer line keeps from one answer to the next.
struct LineMemory {
  // A line feed that comes right after a carriage return is still to be swallowed: CR LF in a
  // redirected input is one line end, even across two answers.
  bool after_carriage_return = false;
  // The function-key legend on the bottom row: Ctrl+T shows and hides it, and it stays as it
  // is from one answer to the next.
  bool key_legend_shown = false;
};

// Everything taking an answer needs: where the keys come from (a redirected input's bytes when
// they are read as bytes), where the answer shows, the speaker a beep waits for, and what
// carries over from one answer to the next.
struct AnswerLine {
  platform::KeyInput& keys;
  AnswerScreen screen;
  Beeper& beeper;
  LineMemory memory;
};

// Reads one answer into `line`, returning on Enter. Throws BreakRequest (Ctrl+C, Ctrl+Break),
// ProgramError 62 (end of a redirected input) or StopRequest (a signal, a closed terminal).
// `prompt` is what stands before the answer on its row, drawn again after a stop.
void edit_line(AnswerLine& answer, LineState& line, std::string_view prompt = {});

// What a byte of a redirected input is.
enum class InputByte {
  Key,      // a key for the key table
  LineEnd,  // CR, or LF on its own
  Swallow,  // the LF of a CR LF
};
// Classifies one byte; `after_carriage_return` carries the CR of a CR LF to the next byte.
InputByte classify_input_byte(std::uint8_t byte, bool& after_carriage_return);

}  // namespace tone
