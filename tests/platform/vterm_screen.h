// A real terminal emulator (libvterm) to read back what rendered bytes put on a screen.
#pragma once

#include <vterm.h>

#include <string_view>

namespace platform_test {

// One cell as the renderer left it. The character is the cell's first code point only. The colours
// come from colour_index, so -2 marks an RGB colour.
struct ShownCell {
  char32_t ch = 0;
  int fg = -1;  // ANSI palette index, -1 for the terminal's default colour
  int bg = -1;
};

// Owns a libvterm instance, and its screen callbacks keep a count of lines scrolled off plus the
// cursor's visibility and shape. Copying is deleted because libvterm holds both callbacks_ and
// this. Deleting the copy also suppresses the implicit move, so the object stays at the address
// libvterm knows.
class VtermScreen {
 public:
  VtermScreen(int columns, int rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.sb_pushline = &VtermScreen::on_pushline;
    callbacks_.settermprop = &VtermScreen::on_termprop;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // 0-based column and row.
  ShownCell cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    // Erased cells keep character 0 here, unlike testsupport::EmulatedScreen::cell. Reverse video
    // is not applied.
    return {cell.chars[0], colour_index(cell.fg, true), colour_index(cell.bg, false)};
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  int lines_scrolled_off() const { return scrolled_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }

 private:
  // A default colour gives -1, a palette colour gives its ANSI index (for example 1 for red), and
  // anything else gives -2.
  static int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
      return -1;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // an RGB colour: never sent by the renderer
  }
  // The pushed line's contents are ignored; only the count matters, for scroll checks.
  static int on_pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtermScreen*>(user)->scrolled_;
    return 1;
  }
  // Only cursor visibility and shape are recorded. Every property is acknowledged with 1.
  static int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int scrolled_ = 0;
  // These hold until the emulator reports a change through on_termprop.
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

}  // namespace platform_test
