// The console shown on a real terminal: frames drawn in the terminal's top left 80x25 cells on
// its normal screen (so the last picture stays in its history), keys decoded from the input
// descriptor, a terminal or a pipe alike.
#pragma once

#include <deque>

#include "editor/console/console_device.h"
#include "platform/cell_screen.h"
#include "platform/key_input.h"
#include "platform/terminal.h"

namespace console {

class TerminalDevice : public ConsoleDevice {
 public:
  explicit TerminalDevice(platform::TerminalSession& session);

  void present(const platform::CellScreen& frame, int bells) override;
  platform::PcKey wait_key(const platform::CellScreen& frame) override;

 private:
  bool fits() const;
  void show_too_small();

  platform::TerminalSession& session_;
  platform::KeyInput keys_;
  platform::ScreenRenderer renderer_;
  // What the terminal shows. After a resize it is unknown, and the next frame clears it first
  // and paints every cell.
  enum class Shown { Unknown, Frame, TooSmall };
  Shown shown_ = Shown::Unknown;
  // The first frame of the run has been drawn.
  bool started_ = false;
  // Input has ended or a signal asked to end: from now on every key is Esc.
  bool ending_ = false;
  // Keys typed while the terminal was too small, kept until the form can be seen.
  std::deque<platform::PcKey> held_;
};

}  // namespace console
