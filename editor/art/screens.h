// The editor's three full-screen images, each 4,000 bytes in the layout puttext takes: the
// form, the information page shown on F3, and the closing picture left on the terminal at the
// end. Built once, on first use, from their text sources; never changed afterwards.
#pragma once

#include "editor/console/console.h"

namespace editor::art {

// The form: banner (rows 1-6), labels with their colons in column 11 (rows 8-10, 12-17), the
// key legend between two lines (rows 18-20), a short help text (rows 22-23).
const console::ScreenImage& form_screen();
// The form's rows 1-7 and 18-25 around two paragraphs on the record formats (rows 8-17).
const console::ScreenImage& info_screen();
// A picture in rows 4-22; rows 1-3 and 23-25 blank, white on black.
const console::ScreenImage& closing_screen();

// Where the form's values go: every value starts in this column, on its label's row.
inline constexpr int kValueColumn = 15;
inline constexpr int kIdRow = 8;
inline constexpr int kVersionRow = 9;
inline constexpr int kFilesizeRow = 10;
inline constexpr int kTitleRow = 12;  // the six editable fields follow on rows 12-17

}  // namespace editor::art
