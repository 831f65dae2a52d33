/*
 * Builds the shared frame of the editor's full screens: banner rows at the top, and key legend and
 * help rows at the bottom. Each block is UTF-8 glyph text paired with a grid of colour letters.
 * framed_image stamps these blocks around a caller's middle rows through draw_rows. draw_rows
 * throws if any character has no screen byte or any colour letter is unknown.
 */
#include "editor/art/frame_rows.h"

namespace editor::art {
namespace {

// The program's name in block letters between two shaded ornaments, under a caption set into
// the top border.
const TextRows kBannerRows{
    1,
    R"(
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀ SAUCE & SYRUP record editor ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
     ░░▒▒▓▓██  ▄▄▄▄▄▄  ▄▄▄▄   ▄▄▄▄▄ ▄▄     ▄▄ ▄▄  ▄▄ ▄▄▄▄▄▄ ▄▄▄▄▄  ██▓▓▒▒░░
   ░░▒▒▓▓████▓ ▀▀██▀▀ ██  ██ ██ ▄▄▄ ██     ██ ███▄██ ██▄▄▄  ██  ██ ▓████▓▓▒▒░░
   ░░▒▒▓▓████▓   ██   ██▀▀██ ██  ██ ██     ██ ██ ▀██ ██     ██▀██  ▓████▓▓▒▒░░
     ░░▒▒▓▓██    ▀▀   ▀▀  ▀▀  ▀▀▀▀  ▀▀▀▀▀▀ ▀▀ ▀▀  ▀▀ ▀▀▀▀▀▀ ▀▀  ▀▀ ██▓▓▒▒░░
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄

)",
    R"(
dddddddddddddddddddddddddWWWWWWWWWWWWWWWWWWWWWWWWWWWWWdddddddddddddddddddddddddd
     dddd  gg  WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW gg  dddd
   dddd  ggggG WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW Ggggg  dddd
   dddd  ggggG WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW Ggggg  dddd
     dddd  gg  WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW gg  dddd
dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd

)",
    0x07};

// Brackets dark grey, key names white, what the keys do light grey.
const TextRows kLegendRows{
    18,
    R"(
────────────────────────────────────────────────────────────────────────────────
[UP/DN] Field  [F1] Write SAUCE  [F2] Write Syrup  [F3] Information   [ESC] Exit
────────────────────────────────────────────────────────────────────────────────

  Type on a field to edit it: Enter keeps the text, Esc brings back the old one.
  Backspace takes off the last character. A record is written only by F1 or F2.


)",
    R"(
dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd
dWWWWWd        dWWd              dWWd              dWWd               dWWWd
dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd





)",
    0x07};

}  // namespace

// Starts from blank_image, so rows no text covers show spaces in attribute 0x07. Each draw_rows
// call rewrites all 80 columns of every row it covers, so the order counts: a middle longer than
// ten rows would be overwritten by the legend from row 18.
console::ScreenImage framed_image(const TextRows& middle) {
  console::ScreenImage image = blank_image(0x07);
  draw_rows(image, kBannerRows);
  draw_rows(image, middle);
  draw_rows(image, kLegendRows);
  return image;
}

}  // namespace editor::art
