// The seam between the console operations and whatever shows the cells and gives the keys: the
// real terminal in the program, a script of keys in the tests.
#pragma once

#include "platform/cell_screen.h"
#include "platform/keys.h"

namespace console {

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Brings the display up to date with the frame (cells, cursor, cursor shape) and rings the
  // bell `bells` times, in one write.
  virtual void present(const platform::CellScreen& frame, int bells) = 0;

  // Waits for the next key while the display shows `frame`. When no more keys can come (end of
  // input, hang-up, a signal asking to end) it answers Esc, as often as it is asked, so every
  // loop of the editor comes to its normal end.
  virtual platform::PcKey wait_key(const platform::CellScreen& frame) = 0;
};

}  // namespace console
