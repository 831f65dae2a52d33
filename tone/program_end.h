// The one way the tone program ends, and the two reports that may come before it.
//
// Every end (the answer 0, the help text, a break at the prompt, a numbered error, a signal)
// runs end_program: any tone is cut off, the key wait follows a report when a user sits at the
// terminal, and the terminal gets back its scrolling, colours and cursor. Reports are written
// straight to standard output at the cursor, outside the console's text window bookkeeping.
#pragma once

#include <cstdint>
#include <string>

#include "tone/program_state.h"

namespace tone {

// Thrown from the prompt when Ctrl+C or Ctrl+Break is pressed there.
struct BreakRequest {};
// Thrown when a signal asks the program to end, or its terminal has gone (signal 0).
struct StopRequest {
  int signal = 0;
};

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

// Writes the report of a numbered error and sets the error state.
void report_error(ProgramState& state, int error_number);
// Empties the type-ahead, sets the error state and writes "*Break*" where the cursor stands
// (edit_line has put it after the answer).
void report_break(ProgramState& state);

// The end sequence. Returns the exit status.
int end_program(ProgramState& state);

}  // namespace tone
