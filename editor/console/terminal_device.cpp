#include "editor/console/terminal_device.h"

#include <string>

#include "editor/console/console.h"
#include "platform/ansi.h"

namespace console {
namespace {

// Reset colours, cursor home, erase the whole display (the normal screen, not the alternate).
std::string clear_terminal() {
  return std::string(platform::ansi::kResetAttributes) + platform::ansi::move_cursor(1, 1) +
         std::string(platform::ansi::kClearScreen);
}

constexpr platform::PcKey kEscKey{platform::ch::kEsc, platform::scan::kEsc};

}  // namespace

TerminalDevice::TerminalDevice(platform::TerminalSession& session)
    : session_(session), keys_(session.input_fd(), platform::KeyInput::Decode::Terminal) {}

bool TerminalDevice::fits() const {
  platform::TerminalSize size = session_.size();
  return size.columns >= kColumns && size.rows >= kRows;
}

void TerminalDevice::show_too_small() {
  platform::TerminalSize size = session_.size();
  std::string text = clear_terminal();
  text += "tagliner needs a terminal of 80x25 characters; this one is ";
  text += std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".";
  session_.write(text);
  shown_ = Shown::TooSmall;
}

void TerminalDevice::present(const platform::CellScreen& frame, int bells) {
  if (session_.output_fd() < 0) return;
  std::string out;
  if (!fits()) {
    if (shown_ != Shown::TooSmall) show_too_small();
  } else {
    if (shown_ != Shown::Frame) {
      if (!started_) {
        // What the terminal showed before the run moves up into its history instead of
        // being wiped: from the bottom row, one line feed per row.
        const int rows = session_.size().rows;
        out = platform::ansi::move_cursor(1, rows) + std::string(static_cast<std::size_t>(rows), '\n');
        started_ = true;
      }
      out += clear_terminal();
      renderer_.invalidate();
      shown_ = Shown::Frame;
    }
    out += renderer_.present(frame);
  }
  out.append(static_cast<std::size_t>(bells), '\a');
  if (!out.empty()) session_.write(out);
}

platform::PcKey TerminalDevice::wait_key(const platform::CellScreen& frame) {
  for (;;) {
    if (ending_ || fits()) {
      if (!held_.empty()) {
        platform::PcKey key = held_.front();
        held_.pop_front();
        return key;
      }
      if (ending_) return kEscKey;
    }
    if (platform::TerminalSession::pending_signal() != 0) {
      ending_ = true;
      continue;
    }
    platform::PcKey key;
    switch (keys_.read_key(&key, -1)) {
      case platform::InputEvent::Key:
        if (fits()) return key;
        held_.push_back(key);
        break;
      case platform::InputEvent::End:
      case platform::InputEvent::Signal:
        ending_ = true;
        break;
      case platform::InputEvent::Resize:
        shown_ = Shown::Unknown;
        present(frame, 0);
        break;
      case platform::InputEvent::Timeout:
        break;
    }
  }
}

}  // namespace console
