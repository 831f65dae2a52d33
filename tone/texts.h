// The tone program's fixed texts, in code page 437, and its module name.
#pragma once

#include <cstdint>
#include <string_view>

namespace tone::texts {

inline constexpr std::string_view kOpeningLine = " ";
// "hF·QuB·oRB": 0xFA is the middle dot of code page 437.
inline constexpr std::string_view kTagLine = "hF\xFAQuB\xFAoRB";
inline constexpr std::string_view kEmptyLine = "";

inline constexpr std::string_view kBanner[] = {
    "Harbor Finch's Swift Pitch Tone Generator",
    "NOTE: This uses the internal speaker as an output, not a soundcard.",
    "use 'px-beep /?' for info",
};

// The wording ("36hz-3000hz", "exacly") is the program's own and stays as it is.
inline constexpr std::string_view kHelp[] = {
    "PX-BEEP is a program intended to quickly produce tones.  When prompted, you",
    "may enter any tone you want PX-BEEP to play within the range of 36hz-3000hz.",
    "This will play the tone for exacly one second (18.2 system clock ticks).",
};

inline constexpr std::string_view kHelpTail = "/?";
inline constexpr std::string_view kInvalidTone = "Invalid Tone";
inline constexpr std::string_view kTonePrompt = "Please enter the tone you desire, or 0 to quit: ";

// The number prompt's refusals.
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kTypeMismatch = "Type mismatch";
inline constexpr std::string_view kRedoFromStart = "Redo from start";
// What follows the prompt text when the caller does not ask for nothing.
inline constexpr std::string_view kQuestionMark = "? ";

// Message texts of the reports, looked up by code; an error's code is 0x1000 + its number.
inline constexpr std::uint16_t kErrorCodeBase = 0x1000;
inline constexpr std::uint16_t kHitAnyKeyCode = 0x8007;
inline constexpr std::uint16_t kInCode = 0x8008;
inline constexpr std::uint16_t kModuleCode = 0x800B;
inline constexpr std::uint16_t kAtAddressCode = 0x800C;
inline constexpr std::uint16_t kBreakCode = 0x800D;

struct Message {
  std::uint16_t code;
  std::string_view text;
};
inline constexpr Message kMessages[] = {
    {0x1005, "Illegal function call"},
    {0x1007, "Out of memory"},
    {0x103E, "Input past end of file"},
    {kHitAnyKeyCode, "Hit any key to return to system"},
    {kInCode, " in "},
    {kModuleCode, "module "},
    {kAtAddressCode, " at address "},
    {kBreakCode, "*Break*"},
};

// The text for a code, or nothing when the program has none.
constexpr std::string_view message(std::uint16_t code) {
  for (const Message& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return {};
}

// The module name as the reports write it: eight characters, padded with a blank.
inline constexpr std::string_view kModuleName = "PX-BEEP ";

}  // namespace tone::texts
