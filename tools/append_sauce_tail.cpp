// Build step: tags a file with a SAUCE record through the record editor's own record code, as
// the editor tags a file that has none: the end-of-file byte 0x1A, then the 128-byte record.
// The ELF loader reads only what the program headers name, so the bytes behind the image
// change nothing for the program.
//
//   append_sauce_tail FILE TITLE AUTHOR GROUP DATE SIZE DATATYPE FILETYPE
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/record_fields.h"
#include "editor/record_file.h"

namespace {

// Copies a text into a field; false when it is longer than the field holds.
template <std::size_t N>
bool put_text(char (&field)[N], std::size_t width, const char* text) {
  if (std::strlen(text) > width) return false;
  std::snprintf(field, N, "%s", text);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s FILE TITLE AUTHOR GROUP DATE SIZE DATATYPE FILETYPE\n",
                 argv[0]);
    return 2;
  }
  editor::RecordState state;
  const bool fits = put_text(state.fields.title, editor::kTitleLength, argv[2]) &&
                    put_text(state.fields.author, editor::kAuthorLength, argv[3]) &&
                    put_text(state.fields.group, editor::kGroupLength, argv[4]) &&
                    put_text(state.fields.date, editor::kDateLength, argv[5]);
  if (!fits) {
    std::fprintf(stderr, "%s: a text is longer than its field\n", argv[0]);
    return 2;
  }
  const editor::RecordFields wanted = state.fields;

  if (!editor::open_record_file(state, argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  // A freshly linked file has no record: the new one goes behind it.
  state.new_sauce = editor::read_record(state);
  state.fields = wanted;
  state.fields.filesize = static_cast<std::int32_t>(std::strtoul(argv[6], nullptr, 10));
  editor::format_type_byte(static_cast<unsigned char>(std::atoi(argv[7])), state.fields.datatype);
  editor::format_type_byte(static_cast<unsigned char>(std::atoi(argv[8])), state.fields.filetype);
  const bool written = editor::write_sauce(state);
  editor::close_record_file(state);
  if (!written) {
    std::fprintf(stderr, "%s: the record could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
