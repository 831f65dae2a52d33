// The one way the tone program ends, and the two reports that may come before it.
//
// Every end (the answer 0, the help text, a break at the prompt, a numbered error, a signal)
// runs end_program: any tone is cut off, and the key wait follows a report when a user sits at
// the terminal; then the terminal gets back its scrolling, colours and cursor. Reports are
// written straight to the text's output at the cursor, outside the text window's
// bookkeeping.
#pragma once

#include <cstdint>
#include <string>

#include "platform/key_input.h"
#include "tone/beeper.h"
#include "tone/program_error.h"
#include "tone/text_output.h"

namespace tone {

// The step the program is in, for the location an error report names.
enum class ProgramStep { StartUp, Prompt, Play };

// Where in the program's code a report says the failing step was called from: segment and
// offset, as a DOS program would name the return address.
struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};
CodeLocation step_location(ProgramStep step);

// The whole error report: line break, message, " in module PX-BEEP  at address SSSS:OOOO",
// line break.
std::string error_report(int error_number, ProgramStep step);

// Writes the report of a numbered error met in `step`; returns the error state it leaves
// (0x1000 + the number).
std::uint16_t report_error(TextOutput& text, ProgramStep step, int error_number);
// Empties the type-ahead, writes "*Break*" where the cursor stands (edit_line has put it after
// the answer) and returns the break's error state.
std::uint16_t report_break(TextOutput& text, platform::KeyInput& keys);

// The end sequence: cuts any tone off and, after a report (`error_state` not 0) with a user at
// the terminal (neither standard input nor standard output redirected), asks for a key.
void end_program(Beeper& speaker, std::uint16_t error_state, bool user_at_terminal, TextOutput& text,
                 platform::KeyInput& keys);

}  // namespace tone
