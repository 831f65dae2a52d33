/*
 * Wraps libvterm for tests: feed passes bytes in, and the accessors read cells, text and the
 * cursor back out. The constructor registers callbacks with the object as user pointer. They count
 * bells and scrolled-off lines, record the cursor's visibility and shape, and forward the
 * terminal's replies to the sink set by on_reply. cell maps ANSI palette indexes to PC colour
 * numbers and applies reverse video, while ansi_cell returns the emulator's raw values. The text
 * accessors build on cell, so erased cells read as spaces.
 */
#include "tests/support/emulated_screen.h"

#include "platform/utf8.h"

namespace testsupport {
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to the PC's
// (black, blue, green, cyan, red, magenta, brown, light grey).
int ansi_to_pc(int index) {
  // Worked examples: ANSI 4 (blue) maps to kMap[4] = 1. Bright ANSI 12 maps to kMap[4] + 8 = 9.
  // Indexes above 15, such as 256-colour ones, give -1.
  static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (index < 0 || index > 15) return -1;
  return kMap[index & 7] + (index & 8);
}

int ansi_index(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return AnsiCell::kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return AnsiCell::kRgbColour;
}

}  // namespace

EmulatedScreen::EmulatedScreen(int columns, int rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer, and the set of members differs between its versions.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &EmulatedScreen::on_termprop;
    callbacks.bell = &EmulatedScreen::on_bell;
    callbacks.sb_pushline = &EmulatedScreen::on_pushline;
    return callbacks;
  }();
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
  // The emulator's own output (its answers to queries) arrives here. on_output drops it unless a
  // sink was set.
  vterm_output_set_callback(vt_, &EmulatedScreen::on_output, this);
}

EmulatedScreen::~EmulatedScreen() { vterm_free(vt_); }

void EmulatedScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

// libvterm takes rows before columns, the reverse of this class's order.
void EmulatedScreen::resize(int columns, int rows) { vterm_set_size(vt_, rows, columns); }

int EmulatedScreen::columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return columns;
}

int EmulatedScreen::rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return rows;
}

ScreenCell EmulatedScreen::cell(int column, int row) const {
  VTermScreenCell c{};
  ScreenCell out;
  // When vterm_screen_get_cell returns 0, the default ScreenCell comes back: a space, 7 on 0.
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &c)) return out;
  out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.bold = c.attrs.bold != 0;
  out.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
  out.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  // A default or RGB colour keeps 7 on 0. An index above 15 maps to -1.
  if (!out.fg_default && VTERM_COLOR_IS_INDEXED(&c.fg)) out.fg = ansi_to_pc(c.fg.indexed.idx);
  if (!out.bg_default && VTERM_COLOR_IS_INDEXED(&c.bg)) out.bg = ansi_to_pc(c.bg.indexed.idx);
  // The swap happens after mapping, so a reversed default cell reads 0 on 7. fg_default and
  // bg_default are not swapped.
  if (c.attrs.reverse) std::swap(out.fg, out.bg);
  return out;
}

AnsiCell EmulatedScreen::ansi_cell(int column, int row) const {
  VTermScreenCell c{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &c)) return {};
  return {static_cast<char32_t>(c.chars[0]), ansi_index(c.fg, true), ansi_index(c.bg, false)};
}

std::string EmulatedScreen::row_text(int row) const {
  std::string out;
  const int width = columns();
  for (int column = 0; column < width; ++column) platform::append_utf8(out, cell(column, row).ch);
  return out;
}

std::string EmulatedScreen::trimmed_row(int row) const {
  std::string line = row_text(row);
  // On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, which empties the
  // line.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Row 1 here is row 0 of trimmed_row.
std::string EmulatedScreen::trimmed_row_1based(int row) const { return trimmed_row(row - 1); }

std::string EmulatedScreen::screen_text() const {
  std::string out;
  const int height = rows();
  for (int row = 0; row < height; ++row) {
    out += trimmed_row(row);
    out += '\n';
  }
  return out;
}

bool EmulatedScreen::contains(std::string_view utf8) const {
  const int height = rows();
  for (int row = 0; row < height; ++row) {
    // Each row is searched alone, so text broken across two rows is not found.
    if (row_text(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::pair<int, int> EmulatedScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // VTermPos is row first; the pair is returned column first.
  return {pos.col, pos.row};
}

std::pair<int, int> EmulatedScreen::cursor_1based() const {
  const auto [column, row] = cursor();
  return {column + 1, row + 1};
}

int EmulatedScreen::on_termprop(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<EmulatedScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
  return 1;
}

int EmulatedScreen::on_bell(void* user) {
  ++static_cast<EmulatedScreen*>(user)->bells_;
  return 1;
}

int EmulatedScreen::on_pushline(int, const VTermScreenCell*, void* user) {
  ++static_cast<EmulatedScreen*>(user)->scrolled_off_;
  return 1;
}

void EmulatedScreen::on_output(const char* bytes, std::size_t len, void* user) {
  auto* self = static_cast<EmulatedScreen*>(user);
  // Without a sink the reply is dropped, so a program waiting for one gets nothing.
  if (self->reply_sink_) self->reply_sink_(std::string_view(bytes, len));
}

}  // namespace testsupport
