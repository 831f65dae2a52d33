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

console::ScreenImage build_form_screen() {
  console::ScreenImage image = blank_image(0x07);
  draw_rows(image, kBannerRows);
  draw_rows(image, kLabelRows);
  draw_rows(image, kLegendRows);
  return image;
}

}  // namespace

const console::ScreenImage& form_screen() {
  static const console::ScreenImage image = build_form_screen();
  return image;
}

}  // namespace editor::art
