// The ways a run stops before its answer 0, each thrown to the top of the run: a numbered
// run-time error, which ends the program through the failure report and the one end sequence
// (the numbers are those the program reports: 5 illegal function call, 7 out of memory, 62
// input past end of file); a break; a signal or a terminal that has gone.
#pragma once

#include <exception>

namespace tone {

struct ProgramError : std::exception {
  explicit ProgramError(int error_number) : number(error_number) {}
  const char* what() const noexcept override { return "program error"; }
  int number;
};

inline constexpr int kErrIllegalFunctionCall = 5;
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrInputPastEnd = 62;

// Thrown from the prompt when Ctrl+C or Ctrl+Break is pressed there.
struct BreakRequest {};
// Thrown when a signal asks the program to end, or its terminal has gone (signal 0).
struct StopRequest {
  int signal = 0;
};

}  // namespace tone
