/*
 * Draws the record over the form image and turns keys into moves and commands. edit_sauce reads
 * one key, and its scan code when the first code is 0, lets form_step work out the new selection
 * and command, carries the command out and redraws the whole form after every key. update_screen
 * repaints from the image each time, so whatever input or show_info left on the screen is covered.
 * A field's buffer, row and length are all looked up by sel, which runs 1 to kFieldCount.
 */
#include "editor/form.h"

#include <cstring>
#include <string>
#include <string_view>

#include "editor/art/screens.h"
#include "editor/field_editor.h"
#include "editor/record_file.h"
#include "platform/keys.h"

namespace editor {
namespace {

constexpr int kValueColumn = art::kValueColumn;

void write_value(console::ConsoleState& con, int row, std::string_view text) {
  console::gotoxy(con, kValueColumn, row);
  console::cprintf(con, text);
}

// Never reads past a field's buffer, even if its terminator were missing.
template <std::size_t N>
std::string_view text_of(const char (&buffer)[N]) {
  // strnlen stops at N, so the view is at most the buffer's size.
  return {buffer, ::strnlen(buffer, N)};
}

constexpr int kEditForeground = 15;  // white
constexpr int kEditBackground = 7;   // on light grey

// The field's text, row on the form and largest length, for sel 1 (title) to 6 (filetype).
char* field_text(RecordFields& fields, int sel) {
  // Any sel other than 1-5 gives the file type, so this never answers null.
  switch (sel) {
    case 1: return fields.title;
    case 2: return fields.author;
    case 3: return fields.group;
    case 4: return fields.date;
    case 5: return fields.datatype;
    default: return fields.filetype;
  }
}

// sel 1 is row 12, sel 6 row 17.
int field_row(int sel) { return art::kTitleRow - 1 + sel; }

int field_length(int sel) {
  static constexpr std::size_t kLengths[kFieldCount] = {
      kTitleLength, kAuthorLength, kGroupLength, kDateLength, kTypeLength, kTypeLength};
  // sel must be 1-6; anything else indexes outside the table.
  return static_cast<int>(kLengths[sel - 1]);
}

}  // namespace

// Moves come first, then wrap: Up on sel 1 gives 0, which becomes 6; Tab on sel 6 gives 7, which
// becomes 1. Esc always leaves. Any other non-zero code, Backspace and Enter included, starts an
// edit, while key 0 with an unknown scan code does nothing.
FormStep form_step(int sel, std::uint8_t key, std::uint8_t ext, bool typed_as_character) {
  const bool tab = key == platform::ch::kTab && !typed_as_character;
  FormCommand command = FormCommand::None;
  switch (ext) {
    case platform::scan::kUp: --sel; break;
    case platform::scan::kDown: ++sel; break;
    case platform::scan::kF1: command = FormCommand::WriteSauce; break;
    case platform::scan::kF2: command = FormCommand::WriteSyrup; break;
    case platform::scan::kF3: command = FormCommand::ShowInfo; break;
    default: break;
  }
  if (tab) ++sel;
  if (sel < 1) sel = kFieldCount;
  if (sel > kFieldCount) sel = 1;
  if (key == platform::ch::kEsc) {
    command = FormCommand::Leave;
  } else if (key != 0 && !tab) {
    command = FormCommand::Edit;
  }
  return {sel, command};
}

void update_screen(console::ConsoleState& con, const RecordFields& fields, int sel) {
  // The whole image goes down first, wiping any earlier values and edit colours.
  console::puttext(con, 1, 1, console::kColumns, console::kRows, art::form_screen().data());
  console::textbackground(con, 0);
  console::textcolor(con, 7);
  write_value(con, art::kIdRow, text_of(fields.id));
  write_value(con, art::kVersionRow, text_of(fields.version));
  // The size field is shown as the unsigned value of all its 32 bits.
  write_value(con, art::kFilesizeRow, std::to_string(static_cast<std::uint32_t>(fields.filesize)));
  const std::string_view texts[kFieldCount] = {text_of(fields.title),    text_of(fields.author),
                                               text_of(fields.group),    text_of(fields.date),
                                               text_of(fields.datatype), text_of(fields.filetype)};
  for (int field = 1; field <= kFieldCount; ++field) {
    // The selected field in white (15), the rest in light grey (7), all on black.
    console::textcolor(con, field == sel ? 15 : 7);
    write_value(con, field_row(field), texts[field - 1]);
  }
}

void show_info(console::ConsoleState& con) {
  console::puttext(con, 1, 1, console::kColumns, console::kRows, art::info_screen().data());
  // An extended key is consumed whole, scan code and all, so it does not reach the form.
  if (console::getch(con) == 0) console::getch(con);
  console::puttext(con, 1, 1, console::kColumns, console::kRows, art::form_screen().data());
}

void edit_sauce(console::ConsoleState& con, RecordState& state) {
  int sel = 1;
  update_screen(con, state.fields, sel);
  std::uint8_t key = 0;
  do {
    key = static_cast<std::uint8_t>(console::getch(con));
    // A scan code is read only after a 0; otherwise ext stays 0 and form_step sees no move.
    const std::uint8_t ext = key == 0 ? static_cast<std::uint8_t>(console::getch(con)) : 0;
    const FormStep step = form_step(sel, key, ext, con.key_typed_as_character);
    sel = step.sel;
    switch (step.command) {
      case FormCommand::WriteSauce:
        // The bell is only counted here and rings with the next frame, which getch sends before
        // waiting.
        if (!write_sauce(state)) console::cprintf(con, "\a");
        break;
      case FormCommand::WriteSyrup:
        if (!write_syrup(state)) console::cprintf(con, "\a");
        break;
      case FormCommand::ShowInfo:
        show_info(con);
        break;
      case FormCommand::Edit:
        // The key that started the edit is passed as input's first key, so it is already the
        // field's first change.
        input(con, kValueColumn, field_row(sel), kEditForeground, kEditBackground, field_length(sel),
              field_text(state.fields, sel), key);
        break;
      case FormCommand::None:
      case FormCommand::Leave:
        break;
    }
    // Runs after every key, Esc included, so the last frame always shows the form with its current
    // values.
    update_screen(con, state.fields, sel);
  } while (key != platform::ch::kEsc);
}

}  // namespace editor
