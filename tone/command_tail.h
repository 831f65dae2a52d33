// The command tail: what follows the program's name on its command line.
#pragma once

#include <string>

namespace tone {

// The arguments after the program's name joined as the shell's command line had them (single
// blanks between), taken up to a carriage return, with leading blanks skipped and a-z turned
// into A-Z. Trailing blanks stay.
std::string command_tail(int argc, const char* const* argv);

}  // namespace tone
