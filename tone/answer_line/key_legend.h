// The function-key legend on the screen's bottom row, which text output never uses.
//
// One field for every 8 columns of the screen's width: the key's number, then its label, then
// a space, 8 columns in all. The program gives the keys no labels, so an 80-column legend reads
// "1", seven blanks, "2", ... "10", six blanks.
#pragma once

#include <string>

#include "tone/screen_window.h"

namespace tone {

// Columns of one legend field.
inline constexpr int kLegendFieldWidth = 8;

// The whole bottom row's text with the legend shown (blanks after the last field).
std::string key_legend_text(int columns);

// Writes the legend (shown) or blanks (hidden) over the bottom row in light grey on black,
// leaving the cursor where it was.
void draw_key_legend(ScreenWindow& window, bool shown);

}  // namespace tone
