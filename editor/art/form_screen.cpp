#include "editor/art/frame_rows.h"
#include "editor/art/screens.h"

namespace editor::art {
namespace {

// Labels end with their colon in column 11; the values go from column 15 (kValueColumn).
const TextRows kLabelRows{
    8,
    R"(
 Record ID:
   Version:
  Filesize:

     Title:
    Author:
     Group:
      Date:
  Datatype:
  Filetype:
)",
    R"(
ddddddddddd
ddddddddddd
ddddddddddd

ddddddddddd
ddddddddddd
ddddddddddd
ddddddddddd
ddddddddddd
ddddddddddd
)",
    0x07};

}  // namespace

const console::ScreenImage& form_screen() {
  static const console::ScreenImage image = framed_image(kLabelRows);
  return image;
}

}  // namespace editor::art
