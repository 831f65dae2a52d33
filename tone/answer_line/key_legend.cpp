#include "tone/answer_line/key_legend.h"

#include "platform/ansi.h"

namespace tone {

std::string key_legend_text(int columns) {
  std::string row;
  const int fields = columns / kLegendFieldWidth;
  for (int key = 1; key <= fields; ++key) {
    std::string field = std::to_string(key);
    field.resize(kLegendFieldWidth, ' ');
    row += field;
  }
  row.resize(static_cast<std::size_t>(columns), ' ');
  return row;
}

void draw_key_legend(ScreenWindow& window, bool shown) {
  // The bottom row lies outside the scroll region, so writing there never scrolls; the saved
  // cursor brings the terminal back to where the window believes it is.
  std::string out{platform::ansi::kSaveCursor};
  out += platform::ansi::move_cursor(1, window.rows());
  out += platform::sgr_for_attribute(kTextAttribute);
  out += shown ? key_legend_text(window.columns())
               : std::string(static_cast<std::size_t>(window.columns()), ' ');
  out += platform::ansi::kRestoreCursor;
  window.send_raw(out);
}

}  // namespace tone
