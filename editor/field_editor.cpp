#include "editor/field_editor.h"

#include <cstring>
#include <string>

#include "platform/keys.h"

namespace editor {
namespace {

// The text and one blank behind it: the blank wipes the cell of a character just taken off.
// Cells further right keep what a longer text left there until the form is redrawn.
void draw_field(console::ConsoleState& con, int x, int y, int fr, int bk, const char* text) {
  console::textcolor(con, fr);
  console::textbackground(con, bk);
  console::gotoxy(con, x, y);
  console::cprintf(con, std::string(text) + " ");
}

}  // namespace

void apply_field_key(FieldText& field, std::uint8_t key) {
  switch (key) {
    case platform::ch::kBackspace:
      if (field.pos > 0) --field.pos;
      field.text[field.pos] = '\0';
      return;
    case platform::ch::kCarriageReturn:
    case platform::ch::kEsc:
      return;
    default:
      if (field.pos < field.length) {
        field.text[field.pos++] = static_cast<char>(key);
        field.text[field.pos] = '\0';
      }
      return;
  }
}

char input(console::ConsoleState& con, int x, int y, int fr, int bk, int len, char* in,
           std::uint8_t flag) {
  FieldText field{in, len, static_cast<int>(std::strlen(in))};
  console::_setcursortype(con, console::kNormalCursor);
  draw_field(con, x, y, fr, bk, in);
  const std::string on_entry(in);

  std::uint8_t key = 0;
  do {
    console::gotoxy(con, x + static_cast<int>(std::strlen(in)), y);
    if (flag == kNoKey) {
      key = static_cast<std::uint8_t>(console::getch(con));
    } else {
      key = flag;
      flag = kNoKey;
    }
    if (key == 0) {
      // An arrow or function key: its scan code is read and dropped, never taken as a character.
      console::getch(con);
    } else {
      apply_field_key(field, key);
    }
    draw_field(con, x, y, fr, bk, in);
  } while (key != platform::ch::kCarriageReturn && key != platform::ch::kEsc);

  // Only the text comes back; the form's redraw that follows shows it.
  if (key == platform::ch::kEsc) std::memcpy(in, on_entry.c_str(), on_entry.size() + 1);
  console::_setcursortype(con, console::kNoCursor);
  return in[0];
}

}  // namespace editor
