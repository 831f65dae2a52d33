/*
 * Builds the parameterised control sequences declared in the header, leaving out any parameter
 * equal to the terminal's default of 1.
 */
#include "platform/ansi.h"

namespace platform::ansi {
namespace {

// CSI with one count that may be left out when it is 1 (the terminal's default).
std::string csi_count(int count, char final_byte) {
  std::string out = "\x1b[";
  // csi_count(1, 'A') gives ESC [ A, while csi_count(3, 'A') gives ESC [ 3 A.
  if (count != 1) out += std::to_string(count);
  out += final_byte;
  return out;
}

}  // namespace

std::string move_cursor(int column, int row) {
  std::string out = "\x1b[";
  // The row is written whenever a column follows it, since the column is the second parameter:
  // (1,1) gives ESC [ H, (1,5) gives ESC [ 5 H, and (4,1) gives ESC [ 1;4 H.
  if (row != 1 || column != 1) out += std::to_string(row);
  if (column != 1) {
    out += ';';
    out += std::to_string(column);
  }
  out += 'H';
  return out;
}

std::string set_scroll_region(int top, int bottom) {
  return "\x1b[" + std::to_string(top) + ';' + std::to_string(bottom) + 'r';
}

// The empty result lets a caller concatenate a zero-length move at no cost.
std::string scroll_up(int lines) { return lines < 1 ? std::string{} : csi_count(lines, 'S'); }
std::string cursor_up(int count) { return count < 1 ? std::string{} : csi_count(count, 'A'); }
std::string cursor_down(int count) { return count < 1 ? std::string{} : csi_count(count, 'B'); }
std::string cursor_forward(int count) {
  return count < 1 ? std::string{} : csi_count(count, 'C');
}
std::string cursor_back(int count) { return count < 1 ? std::string{} : csi_count(count, 'D'); }

}  // namespace platform::ansi
