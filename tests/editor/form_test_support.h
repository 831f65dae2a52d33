// Helpers for the console, line editor and form tests: a console device that plays a script
// of keys and counts what was shown, and readers for the console's cells.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/console/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"

namespace form_test {

using platform::PcKey;

inline PcKey key(std::uint8_t ch) { return {ch, 0}; }
inline PcKey ext(std::uint8_t scan) { return {0, scan}; }
inline const PcKey kEnter{platform::ch::kCarriageReturn, platform::scan::kEnter};
inline const PcKey kEsc{platform::ch::kEsc, platform::scan::kEsc};
inline const PcKey kBackspace{platform::ch::kBackspace, platform::scan::kBackspace};
inline const PcKey kTab{platform::ch::kTab, platform::scan::kTab};
inline const PcKey kUp{0, platform::scan::kUp};
inline const PcKey kDown{0, platform::scan::kDown};
inline const PcKey kF1{0, platform::scan::kF1};
inline const PcKey kF2{0, platform::scan::kF2};
inline const PcKey kF3{0, platform::scan::kF3};

// Plays keys in order; once they run out it answers Esc, as the terminal does at the end of
// input, so a script that forgets its last key still ends.
class ScriptedDevice : public console::ConsoleDevice {
 public:
  ScriptedDevice() = default;
  ScriptedDevice(std::initializer_list<PcKey> keys) : keys_(keys) {}
  void add(PcKey k) { keys_.push_back(k); }

  void present(const platform::CellScreen&, int bells) override {
    ++frames;
    this->bells += bells;
  }
  PcKey wait_key(const platform::CellScreen& frame) override {
    ++waits;
    cursors.push_back({frame.cursor_column + 1, frame.cursor_row + 1, frame.cursor_shape});
    screens.push_back(frame);
    if (keys_.empty()) return kEsc;
    PcKey k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::size_t keys_left() const { return keys_.size(); }

  struct Cursor {
    int column, row;  // 1-based
    platform::CursorShape shape;
  };
  int frames = 0;
  int bells = 0;
  int waits = 0;
  std::vector<Cursor> cursors;  // where the cursor stood at each wait
  std::vector<platform::CellScreen> screens;  // what was shown at each wait

 private:
  std::deque<PcKey> keys_;
};

// The code page 437 bytes of `count` cells from (column, row), 1-based.
inline std::string cells_text(const platform::CellScreen& s, int column, int row, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(s.at(column - 1 + i, row - 1).ch);
  return out;
}
inline std::string cells_text(const console::ConsoleState& c, int column, int row, int count) {
  return cells_text(c.screen, column, row, count);
}

inline std::uint8_t attr_at(const console::ConsoleState& c, int column, int row) {
  return c.screen.at(column - 1, row - 1).attr;
}

// The byte and attribute of an image's cell, 1-based.
inline std::uint8_t image_char(const console::ScreenImage& image, int column, int row) {
  return image[static_cast<std::size_t>(2 * (80 * (row - 1) + column - 1))];
}
inline std::uint8_t image_attr(const console::ScreenImage& image, int column, int row) {
  return image[static_cast<std::size_t>(2 * (80 * (row - 1) + column - 1) + 1)];
}
inline std::string image_text(const console::ScreenImage& image, int column, int row, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(image_char(image, column + i, row));
  return out;
}

}  // namespace form_test
