#include "tone/number_input.h"

#include "tone/line_editor.h"
#include "tone/texts.h"

namespace tone {

void ask_number(Console& text, AnswerLine& answer, std::string_view prompt,
                const InputDescription& description, std::int16_t& target) {
  const std::uint8_t flags = description[2];
  LineState line;
  for (;;) {
    print_text(text, prompt);
    if (!(flags & kInputNoQuestionMark)) print_text(text, texts::kQuestionMark);
    edit_line(answer, line);
    if (!(flags & kInputKeepRow)) new_line(text);

    const NumberReading reading = parse_number(line.text());
    if (reading.refusal != NumberRefusal::None) {
      new_line(text);
      print_text(text, reading.refusal == NumberRefusal::Overflow ? texts::kOverflow
                                                                  : texts::kTypeMismatch);
    } else if (reading.end == NumberEnd::EndOfLine) {
      target = reading.value;
      return;
    }
    // A refused answer, a second value or surplus text: the whole prompt again.
    new_line(text);
    print_text(text, texts::kRedoFromStart);
    new_line(text);
  }
}

}  // namespace tone
