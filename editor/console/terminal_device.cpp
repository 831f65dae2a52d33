#include "editor/console/terminal_device.h"

#include <string>
#include <string_view>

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

// Characters that the field editor acts on instead of storing them: arriving as characters
// (a UTF-8 glyph whose code page 437 code they are), they are refused, never taken as the key.
bool refused_character(platform::PcKey key) {
  return key.typed_as_character() && (key.ch == platform::ch::kBackspace ||
                                      key.ch == platform::ch::kCarriageReturn ||
                                      key.ch == platform::ch::kEsc);
}

// The frame's top `rows` rows, for a terminal with fewer rows than the frame.
platform::CellScreen top_rows(const platform::CellScreen& frame, int rows) {
  platform::CellScreen top(frame.columns(), rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < frame.columns(); ++column) top.at(column, row) = frame.at(column, row);
  }
  top.cursor_column = frame.cursor_column;
  top.cursor_row = frame.cursor_row < rows ? frame.cursor_row : rows - 1;
  top.cursor_shape = frame.cursor_row < rows ? frame.cursor_shape : platform::CursorShape::Hidden;
  return top;
}

}  // namespace

std::string too_small_notice(int columns, int rows) {
  const std::string text = "tagliner needs a terminal of at least " + std::to_string(kColumns) +
                           "x" + std::to_string(kLeastRows) + " characters; this one is " +
                           std::to_string(columns) + "x" + std::to_string(rows) +
                           ". Esc ends the run.";
  const auto width = static_cast<std::size_t>(columns > 0 ? columns : 1);
  std::string out;
  std::size_t line = 0;  // characters on the current line
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find(' ');
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line > 0 && line + 1 + word.size() > width) {
      out += "\r\n";
      line = 0;
    }
    if (line > 0) {
      out += ' ';
      ++line;
    }
    // A word wider than the whole line (only on a very narrow terminal) is cut where it must.
    while (word.size() > width) {
      out += std::string(word.substr(0, width)) + "\r\n";
      word.remove_prefix(width);
    }
    out += word;
    line += word.size();
  }
  return out;
}

TerminalDevice::TerminalDevice(platform::TerminalSession& session)
    : session_(session), keys_(session.input_fd(), platform::KeyInput::Decode::Terminal) {}

bool TerminalDevice::fits() const {
  platform::TerminalSize size = session_.size();
  return size.columns >= kColumns && size.rows >= kLeastRows;
}

void TerminalDevice::show_too_small() {
  platform::TerminalSize size = session_.size();
  session_.write(clear_terminal() + too_small_notice(size.columns, size.rows));
  shown_ = Shown::TooSmall;
}

void TerminalDevice::present(const platform::CellScreen& frame, int bells) {
  if (session_.output_fd() < 0) return;
  std::string out;
  if (!fits()) {
    if (shown_ != Shown::TooSmall) show_too_small();
  } else {
    const int rows = session_.size().rows;
    if (shown_ != Shown::Frame) {
      if (!started_) {
        // What the terminal showed before the run moves up into its history instead of
        // being wiped: from the bottom row, one line feed per row.
        out = platform::ansi::move_cursor(1, rows) + std::string(static_cast<std::size_t>(rows), '\n');
        started_ = true;
      }
      out += clear_terminal();
      renderer_.invalidate();
      shown_ = Shown::Frame;
    }
    out += rows < frame.rows() ? renderer_.present(top_rows(frame, rows)) : renderer_.present(frame);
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
        if (refused_character(key)) break;
        if (fits()) return key;
        if (key == kEscKey) {
          // Below the least size Esc ends the run at once; what was held back goes with it.
          held_.clear();
          ending_ = true;
          break;
        }
        held_.push_back(key);
        break;
      case platform::InputEvent::End:
      case platform::InputEvent::Signal:
        ending_ = true;
        break;
      case platform::InputEvent::Resize:
      case platform::InputEvent::Repaint:
        shown_ = Shown::Unknown;
        present(frame, 0);
        break;
      case platform::InputEvent::Timeout:
        break;
    }
  }
}

}  // namespace console
