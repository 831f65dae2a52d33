/*
 * Prints the prompt, lets the answer line take one answer and reads it with parse_number,
 * repeating until a valid 16-bit value ends the line.
 */
#include "tone/number_input.h"

#include <string>

#include "tone/answer_line/answer_input.h"
#include "tone/texts.h"

namespace tone {

void ask_number(TextOutput& text, AnswerLine& answer, std::string_view prompt,
                const InputDescription& description, std::int16_t& target) {
  // Byte 2 holds the flags; kOneIntegerInput sets only kInputNoQuestionMark, so no question mark
  // follows.
  const std::uint8_t flags = description[2];
  LineState line;
  for (;;) {
    std::string shown(prompt);
    if (!(flags & kInputNoQuestionMark)) shown += texts::kQuestionMark;
    text.print_text(shown);
    edit_line(answer, line, shown);
    if (!(flags & kInputKeepRow)) text.new_line();

    const NumberReading reading = parse_number(line.text());
    if (reading.refusal != NumberRefusal::None) {
      text.new_line();
      text.print_text(reading.refusal == NumberRefusal::Overflow ? texts::kOverflow
                                                                 : texts::kTypeMismatch);
    } else if (reading.end == NumberEnd::EndOfLine) {
      // Only a number followed by blanks alone is taken; a comma or surplus text falls through to
      // the redo.
      target = reading.value;
      return;
    }
    // A refused answer, a second value or surplus text: the whole prompt again.
    text.new_line();
    text.print_text(texts::kRedoFromStart);
    text.new_line();
  }
}

}  // namespace tone
