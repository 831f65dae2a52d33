// The number prompt: shows a prompt, lets the user edit one answer line, reads it as a whole
// number and asks again, with "Redo from start", until the answer is a valid 16-bit integer.
//
// parse_number is the reader on its own: a pure function from the answer's text to a value,
// how the number's text ended, or a refusal. It knows the decimal form (blanks inside, a point,
// E and D exponents, 18 significant digits), the &H, &O and & octal forms with their 32-bit
// rule, the type marks % & ! #, and rounds half to even.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tone {

class TextOutput;
struct AnswerLine;

// How the number's text ended.
enum class NumberEnd {
  EndOfLine,  // nothing but blanks followed it: the answer is taken
  Comma,      // a further value where only one is asked for
  Other,      // surplus text
};

enum class NumberRefusal {
  None,
  Overflow,      // does not fit a 16-bit integer (or a double-precision number)
  TypeMismatch,  // a type mark that does not fit the number
};

struct NumberReading {
  NumberRefusal refusal = NumberRefusal::None;
  std::int16_t value = 0;  // valid when refusal is None
  NumberEnd end = NumberEnd::EndOfLine;
  friend bool operator==(const NumberReading&, const NumberReading&) = default;
};

// Reads one 16-bit integer from the start of `text`. The text ends at its end or at a zero
// byte, as the zero-terminated answer buffer does.
NumberReading parse_number(std::string_view text);

// What the caller asks for after the prompt text: byte 0-1 the number of values plus one,
// little-endian (2: one value); byte 2 flags; then one type byte per value (2: 16-bit integer).
using InputDescription = std::array<std::uint8_t, 4>;
// Flag bit 0: nothing follows the prompt text (otherwise "? ").
inline constexpr std::uint8_t kInputNoQuestionMark = 0x01;
// Flag bit 1: the cursor stays on the answer's row after Enter (otherwise a line end follows).
inline constexpr std::uint8_t kInputKeepRow = 0x02;
inline constexpr std::uint8_t kInputTypeInteger = 2;
// One 16-bit integer, nothing after the prompt text, a line end after the answer.
inline constexpr InputDescription kOneIntegerInput = {2, 0, kInputNoQuestionMark,
                                                      kInputTypeInteger};

// Shows `prompt` on `text` and reads answers until one is a valid number, which goes into
// `target`. Does not return on a break, a signal or the end of redirected input (edit_line
// throws).
void ask_number(TextOutput& text, AnswerLine& answer, std::string_view prompt,
                const InputDescription& description, std::int16_t& target);

}  // namespace tone
