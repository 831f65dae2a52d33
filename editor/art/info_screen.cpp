/*
 * Supplies the information page: a ten-row explanation of the two record kinds, with headings in
 * bright white (0x0F), placed from row 8 so it fills rows 8 to 17 between the shared banner and
 * legend.
 */
#include "editor/art/frame_rows.h"
#include "editor/art/screens.h"

namespace editor::art {
namespace {

// Each paragraph's heading stands in columns 1-6, its text from column 8.
const TextRows kExplanationRows{
    8,
    R"(
SAUCE: SAUCE, the Standard Architecture for Universal Comment Extensions, is
       a uniform method of identifying and commenting files of any kind: ANSI
       and RIP art, music, text, programs and virtually any other file.

Syrup: SYRUP is a simpler, no-nonsense approach to SAUCE. Its record is
       smaller, since only two or three of the SAUCE fields are ever really
       used: it keeps a title, an author, a group and a data type.

       Either record fills the last 128 bytes of the file. A file without one
       gets an end-of-file byte (1Ah) and then the record appended behind it.
)",
    R"(
WWWWWW



WWWWWW





)",
    0x07};

}  // namespace

// The image is built on the first call and kept. If draw_rows throws, the exception leaves this
// call, and the next call builds the image again.
const console::ScreenImage& info_screen() {
  static const console::ScreenImage image = framed_image(kExplanationRows);
  return image;
}

}  // namespace editor::art
