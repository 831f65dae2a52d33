#include "tone/number_input.h"

#include "tone/line_editor.h"
#include "tone/program_state.h"
#include "tone/texts.h"

namespace tone {

void ask_number(ProgramState& s, std::string_view prompt, const InputDescription& description,
                std::int16_t& target) {
  const std::uint8_t flags = description[2];
  LineState line;
  for (;;) {
    print_text(s.text, prompt);
    if (!(flags & kInputNoQuestionMark)) print_text(s.text, texts::kQuestionMark);
    edit_line(s, line);
    if (!(flags & kInputKeepRow)) new_line(s.text);

    const NumberReading reading = parse_number(line.text());
    if (reading.refusal != NumberRefusal::None) {
      new_line(s.text);
      print_text(s.text, reading.refusal == NumberRefusal::Overflow ? texts::kOverflow
                                                                    : texts::kTypeMismatch);
    } else if (reading.end == NumberEnd::EndOfLine) {
      target = reading.value;
      return;
    }
    // A refused answer, a second value or surplus text: the whole prompt again.
    new_line(s.text);
    print_text(s.text, texts::kRedoFromStart);
    new_line(s.text);
  }
}

}  // namespace tone
