// The field line editor: edits one text field of the form in place, on its own row. Typed
// characters go on the end, Backspace takes the last one off, Enter keeps the text and Esc
// brings back the text the field had on entry. There is no cursor movement inside the text.
#pragma once

#include <cstdint>

#include "editor/console/console.h"

namespace editor {

// Handed over as the first key, this code means "no key": the first key is read instead. So
// the character 255 itself can never start an edit.
inline constexpr std::uint8_t kNoKey = 255;

// The text being edited, apart from the screen.
struct FieldText {
  char* text;  // zero-terminated, in a buffer of at least `length` + 1 bytes
  int length;  // most characters the field may hold
  int pos;     // the text's current length
};

// What one key with a character code (not 0) does to the text: Backspace removes the last
// character, Enter and Esc change nothing, every other code (Tab and control codes too) is
// appended while there is room and dropped silently when the field is full.
void apply_field_key(FieldText& field, std::uint8_t key);

// Edits the zero-terminated text `in` at column x, row y in foreground fr on background bk,
// holding at most len characters. `flag` is the first key to handle (kNoKey: none). Returns
// the first character of the final text, 0 when it is empty. The cursor is shown while
// editing and hidden again on return.
char input(console::ConsoleState& con, int x, int y, int fr, int bk, int len, char* in,
           std::uint8_t flag);

}  // namespace editor
