// A real terminal emulator (libvterm) in the test's own process: bytes a program or a piece of
// it would send to a terminal go in, and the screen comes back as a user would see it: cells
// with their colours, row text, the cursor, bells, lines scrolled away and the replies the
// terminal sends (cursor position reports). Rows and columns are 0-based unless an accessor's
// name says 1-based.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace testsupport {

// One screen cell with its colours given as PC colour numbers (0 black, 1 blue, 4 red, 7 light
// grey, 8 dark grey, 15 white ...). The terminal's default colours count as 7 on 0. Reverse
// video is applied, so fg and bg are the colours the user sees.
struct ScreenCell {
  char32_t ch = U' ';
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool fg_default = true;
  bool bg_default = true;
};

// One screen cell exactly as the emulator holds it: colours as ANSI palette indexes (-1 for the
// terminal's default colour, -2 for a direct RGB colour), the character 0 where nothing was
// ever written (an erased cell), reverse video not applied.
struct AnsiCell {
  static constexpr int kDefaultColour = -1;
  static constexpr int kRgbColour = -2;
  char32_t ch = 0;
  int fg = kDefaultColour;
  int bg = kDefaultColour;
};

class EmulatedScreen {
 public:
  EmulatedScreen(int columns, int rows);
  ~EmulatedScreen();
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;

  void feed(std::string_view bytes);
  // Where the terminal's answers go (cursor position reports and the like); none by default.
  void on_reply(std::function<void(std::string_view)> sink) { reply_sink_ = std::move(sink); }
  void resize(int columns, int rows);
  int columns() const;
  int rows() const;

  ScreenCell cell(int column, int row) const;
  AnsiCell ansi_cell(int column, int row) const;
  std::string row_text(int row) const;      // UTF-8, every column, blanks included
  std::string trimmed_row(int row) const;   // UTF-8, trailing blanks removed
  std::string trimmed_row_1based(int row) const;
  std::string screen_text() const;          // trimmed rows, '\n' after each, for failure messages
  bool contains(std::string_view utf8) const;

  std::pair<int, int> cursor() const;  // column, row
  std::pair<int, int> cursor_1based() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int bell_count() const { return bells_; }
  int lines_scrolled_off() const { return scrolled_off_; }

 private:
  // libvterm's callbacks; user is the EmulatedScreen.
  static int on_termprop(VTermProp prop, VTermValue* value, void* user);
  static int on_bell(void* user);
  static int on_pushline(int columns, const VTermScreenCell* cells, void* user);
  static void on_output(const char* bytes, std::size_t len, void* user);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::function<void(std::string_view)> reply_sink_;
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
  int scrolled_off_ = 0;
};

}  // namespace testsupport
