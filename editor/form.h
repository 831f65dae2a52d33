// The form: the record's nine values over the form image, a highlight on one of the six
// editable fields, and the keys that move it, edit a field, write a record, show the
// information page and leave.
#pragma once

#include <cstdint>

#include "editor/console/console.h"
#include "editor/record_fields.h"
#include "editor/record_file.h"

namespace editor {

// The six editable fields in selection order, 1 to kFieldCount.
inline constexpr int kFieldCount = 6;

// What one key on the form does besides the redraw.
enum class FormCommand { None, WriteSauce, WriteSyrup, ShowInfo, Edit, Leave };
struct FormStep {
  int sel;
  FormCommand command;
};
// key is the first code read, ext the scan code of an extended key (key 0), else 0.
// typed_as_character: the key came as a character (a UTF-8 glyph), so the glyph whose code is
// Tab's is text for the field, not the Tab key.
FormStep form_step(int sel, std::uint8_t key, std::uint8_t ext, bool typed_as_character);

// Puts the form image and writes the values over it, field `sel` in white, the others in
// light grey.
void update_screen(console::ConsoleState& con, const RecordFields& fields, int sel);

// Shows the information page until a key (both codes of an extended one) and puts the form
// image back.
void show_info(console::ConsoleState& con);

// Runs the form until Esc. A write that fails rings the bell; the fields are then as they were,
// so the form goes on showing the record as it stood.
void edit_sauce(console::ConsoleState& con, RecordState& state);

}  // namespace editor
