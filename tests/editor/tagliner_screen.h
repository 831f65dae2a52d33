// What the tests of the real tagliner in a pseudo-terminal share: the keys as an xterm sends
// them, and where the form's values stand on the screen.
#pragma once

#include "tests/support/pty_terminal.h"

namespace tagliner_test {

// What an xterm sends for the keys the form uses.
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kF1 = "\x1bOP";
inline constexpr const char* kF2 = "\x1bOQ";
inline constexpr const char* kF3 = "\x1bOR";
inline constexpr const char* kEsc = "\x1b";
inline constexpr const char* kBackspace = "\x7f";

// 0-based screen coordinates of the form's value column and rows.
inline constexpr int kValue = 14;
inline constexpr int kIdRow = 7;
inline constexpr int kSizeRow = 9;
inline constexpr int kTitleRow = 11;
inline constexpr int kAuthorRow = 12;
inline constexpr int kDateRow = 14;
inline constexpr int kFiletypeRow = 16;
inline constexpr int kLegendRow = 18;

// The field on `row` is the highlighted one (white on black).
inline bool highlighted(const testsupport::PtyTerminal& term, int row) {
  const testsupport::ScreenCell cell = term.cell(kValue, row);
  return cell.fg == 15 && cell.bg == 0;
}

}  // namespace tagliner_test
