// What the tests of the real px-beep share: the program, its prompt, a screen row's text.
#pragma once

#include <string>

namespace px_beep_test {

inline const std::string kProgram = PX_BEEP_PATH;
// The prompt as it shows on the screen; the program writes one blank after it.
inline const std::string kPrompt = "Please enter the tone you desire, or 0 to quit:";

// A row without its trailing blanks.
inline std::string trimmed(const std::string& row) {
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

}  // namespace px_beep_test
