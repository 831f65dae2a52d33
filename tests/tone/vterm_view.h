// A terminal emulator (libvterm) to feed the console's bytes into and read the screen back:
// the text of each row, the cursor and whether it is shown.
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace tone::testing {

class VtermView {
 public:
  VtermView(int columns, int rows) : columns_(columns), rows_(rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<VtermView*>(user)->visible_ = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermView() { vterm_free(vt_); }
  VtermView(const VtermView&) = delete;
  VtermView& operator=(const VtermView&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Row 1-based, as UTF-8 with trailing blanks removed.
  std::string row(int row) const {
    std::string text;
    for (int col = 0; col < columns_; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
      platform::append_utf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string screen() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) all += std::to_string(r) + "|" + row(r) + "\n";
    return all;
  }
  // 1-based column and row.
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
  }
  bool cursor_visible() const { return visible_; }

 private:
  int columns_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool visible_ = true;
};

}  // namespace tone::testing
