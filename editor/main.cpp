// tagliner: tags one file with a SAUCE or SYRUP record at its very end.
//
//   tagliner <filename.ext>
//
// A run: take the path apart and join it again under the DOS limits, open the file for
// update, read the record it ends with (or put in the defaults), hand over to the form, close.
// Standard output carries nothing but the failure message and the usage text; everything on
// the screen goes to the terminal, never into a redirected standard output.
#include <cstdio>
#include <string>

#include "editor/dos_path.h"
#include "editor/record_fields.h"
#include "editor/sauce_record.h"

namespace {

void report_not_found(const std::string& filename) {
  std::printf("ERROR:  %s not found.\n", filename.c_str());
  std::fputs("Usage:  TAGLINER <filename.ext>\n", stdout);
  std::fputs("        You must supply a filename with correct extention to use TagLiner.\n", stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Cursor hidden here, on the terminal, once the console layer exists.

  // Only the first argument counts; a missing one is an empty path.
  const editor::DosPath parts = editor::split_dos_path(argc > 1 ? argv[1] : "");
  const std::string filename = editor::join_dos_path(parts);

  editor::RecordState state;
  if (!editor::open_record_file(state, filename.c_str())) {
    report_not_found(filename);
    // Normal cursor shown again here (the terminal's, not standard output).
    return 1;
  }
  state.new_sauce = editor::read_sauce(state);
  if (state.new_sauce != 0) editor::put_default_fields(state.fields);

  // The form runs here: edit_sauce(state) until the user presses Esc.

  editor::close_record_file(state);

  // Closing screen here: clear, closing_screen, cursor to column 1 of row 24, colours 7 on 0,
  // normal cursor.
  return 0;
}
