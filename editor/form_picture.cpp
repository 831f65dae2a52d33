// Writes the form as a user first sees it for a file (its record, or the defaults) to a
// 4,000-byte screen image: character and attribute per cell, the .BIN layout that ANSI
// viewers read. Used for the picture of the form in the README (scripts/form-picture).
//
//   tagliner_form_picture <file> <out.bin>
#include <cstdio>
#include <fstream>

#include "editor/console/console.h"
#include "editor/form.h"
#include "editor/record_fields.h"
#include "editor/record_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tagliner_form_picture <file> <out.bin>\n", stderr);
    return 2;
  }
  editor::RecordState state;
  if (!editor::load_record_file(state, argv[1])) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  editor::close_record_file(state);

  console::ConsoleState con;
  editor::update_screen(con, state.fields, 1);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  for (int row = 0; row < console::kRows; ++row) {
    for (int column = 0; column < console::kColumns; ++column) {
      const platform::Cell& cell = con.screen.at(column, row);
      out.put(static_cast<char>(cell.ch));
      out.put(static_cast<char>(cell.attr));
    }
  }
  out.close();
  return out ? 0 : 1;
}
