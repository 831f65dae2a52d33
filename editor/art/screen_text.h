// Screen images written as text: rows of glyphs (UTF-8, each character one cell, read back to
// its code page 437 byte) and, under them, rows of colour letters, one letter a cell:
//
//   ' '  the picture's own default colour      'k'  black on light grey (0x70)
//   '.'  light grey on black (0x07)            'g'  dark grey on light grey (0x78)
//   'd'  dark grey on black (0x08)             'G'  white on light grey (0x7F)
//   'W'  white on black (0x0F)
//
// A row shorter than 80 cells goes on with blanks in the default colour, so trailing blanks
// need not be written.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/console/console.h"

namespace editor::art {

struct TextRows {
  int first_row;              // 1-based screen row of the first line
  std::string_view glyphs;    // lines of glyphs, one per row (a leading line break is skipped)
  std::string_view colours;   // as many lines of colour letters
  std::uint8_t default_attribute;
};

// An image of blanks in one colour, to draw rows on.
console::ScreenImage blank_image(std::uint8_t attribute);

// Draws the rows into the image. Throws std::invalid_argument, naming the row, for a row wider
// than the screen, a character without a code page 437 glyph, an unknown colour letter, or
// glyph and colour lines that do not pair up.
void draw_rows(console::ScreenImage& image, const TextRows& rows);

}  // namespace editor::art
