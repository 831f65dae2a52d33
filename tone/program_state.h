// Everything the tone program keeps for its run, passed by reference to the functions that
// need it: where text goes, where keys come from, the speaker, and the end's bookkeeping.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/key_input.h"
#include "platform/terminal.h"
#include "tone/console_output.h"

namespace tone {

// The step the program is in, for the location an error report names.
enum class ProgramStep { StartUp, Prompt, Play };

struct ProgramState {
  // Banner, prompts and messages: the terminal's text window, or standard output when that is
  // not a terminal. Reports go to the same place, straight.
  Console text;
  // A console on the terminal for the answer while it is typed, started (as a Screen) only
  // when standard input is the terminal but standard output is not.
  Console answer_terminal;
  bool answer_on_terminal() const { return answer_terminal.kind == ConsoleKind::Screen; }

  platform::KeyInput* keys = nullptr;  // the keys, or the bytes of a redirected input
  platform::TerminalSession* terminal = nullptr;  // null in tests without a terminal

  // The speaker as the editor and the end see it (empty until it has started, and in tests):
  // wait until no tone sounds (before a beep); cut any tone off and give the timer back.
  std::function<void()> wait_silent;
  std::function<void()> silence;

  bool input_redirected = false;   // standard input is not the terminal
  bool output_redirected = false;  // standard output is not the terminal

  // Whether a line feed that comes right after a carriage return is still to be swallowed:
  // CR LF in a redirected input is one line end, even across two answers.
  bool after_carriage_return = false;

  // The function-key legend on the bottom row: Ctrl+T at the prompt shows and hides it, and it
  // stays as it is from one prompt to the next.
  bool key_legend_shown = false;

  std::int16_t tone = 0;         // the last answer
  std::uint16_t error_state = 0;  // 0, an error's code (0x1000 + number), or the break's code
  ProgramStep step = ProgramStep::StartUp;

  // The console the answer is drawn on while typed, or null when it is only echoed to a
  // redirected standard output.
  Console* answer_screen() {
    if (answer_on_terminal()) return &answer_terminal;
    return text.kind == ConsoleKind::Screen ? &text : nullptr;
  }
};

}  // namespace tone
