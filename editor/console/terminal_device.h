// The console shown on a real terminal: frames drawn in the terminal's top left cells on its
// normal screen (so the last picture stays in its history), keys decoded from the input
// descriptor, a terminal or a pipe alike.
//
// A terminal of 80x25 or more shows the whole frame; one of 80x24, the most common size, shows
// its rows 1-24 (row 25 holds nothing a user needs). A smaller one shows a notice instead and
// holds typed keys back until it is large enough again; Esc there ends the run at once and
// drops the keys held back. After a stop the whole picture is drawn again.
#pragma once

#include <deque>

#include "editor/console/console_device.h"
#include "platform/cell_screen.h"
#include "platform/key_input.h"
#include "platform/terminal.h"

namespace console {

// The fewest rows the frame is shown in.
inline constexpr int kLeastRows = 24;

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
  // What the terminal shows. After a resize or a stop it is unknown, and the next frame clears
  // it first and paints every cell.
  enum class Shown { Unknown, Frame, TooSmall };
  Shown shown_ = Shown::Unknown;
  // The first frame of the run has been drawn.
  bool started_ = false;
  // Input has ended, a signal asked to end, or Esc was typed below the least size: from now
  // on every key is Esc.
  bool ending_ = false;
  // Keys typed while the terminal was too small, kept until the form can be seen.
  std::deque<platform::PcKey> held_;
};

// The notice shown on a terminal below 80x24, broken into lines of at most `columns` characters
// between words, so no number is cut in two; lines end with CR LF.
std::string too_small_notice(int columns, int rows);

}  // namespace console
