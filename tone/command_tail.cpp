/*
 * Joins the arguments after the program's name with single blanks, cuts at the first carriage
 * return, skips leading blanks and turns a-z into A-Z.
 */
#include "tone/command_tail.h"

namespace tone {

std::string command_tail(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  line = line.substr(0, line.find('\r'));
  line.erase(0, line.find_first_not_of(' '));  // npos: all blanks, nothing left
  for (char& c : line) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return line;
}

}  // namespace tone
