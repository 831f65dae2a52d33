// A numbered run-time error: it ends the program through the failure report and the one end
// sequence. The numbers are those the program reports (5 illegal function call, 7 out of
// memory, 62 input past end of file).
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

}  // namespace tone
