/*
 * Turns bytes read from one descriptor into PC keys, in one of two modes: Terminal mode hands them
 * to a KeyDecoder, while Bytes mode maps each ASCII byte or UTF-8 character straight to a key.
 * wait_and_read polls the input together with exit_guard's wake pipe, so a signal ends any wait.
 * read_key and query_cursor_position loop over that, and each wait is cut short by the caller's
 * deadline and by the Esc wait. While a retake is owed, the input is not read at all; only the
 * wake pipe is watched.
 */
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/exit_guard.h"
#include "platform/key_input.h"
#include "platform/key_sequences.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often a program continued in the background looks whether it is in the foreground: no
// signal tells it, unless it is stopped once more on the way.
constexpr int kRetakeLookMs = 200;

// Rounds up, so a wait never ends just before the deadline: 0.3 ms left gives 1, and a past
// deadline gives 0, so poll returns at once.
int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

// Only Terminal mode sets up the decoder. An unset TERM counts as an empty name, and a descriptor
// that is not a tty turns on the script rules.
KeyInput::KeyInput(int fd, Decode mode) : fd_(fd), mode_(mode) {
  if (mode_ == Decode::Terminal) {
    const char* term = std::getenv("TERM");
    decoder_.set_dialect(key_dialect_for_term(term != nullptr ? term : ""));
    decoder_.set_not_a_terminal(isatty(fd) != 1);
  }
}

bool KeyInput::has_queued() const {
  return mode_ == Decode::Terminal ? decoder_.has_key() : !byte_keys_.empty();
}

bool KeyInput::at_end() const { return end_ && !has_queued(); }

// -1 means there is no Esc wait. Otherwise it is the milliseconds left of kEscWaitMs, counted from
// the last bytes take_bytes received, and 0 once that time is over.
int KeyInput::esc_wait_left_ms() const {
  if (mode_ != Decode::Terminal || !decoder_.incomplete()) return -1;
  return milliseconds_until(last_input_ + std::chrono::milliseconds(kEscWaitMs));
}

// In Bytes mode an unfinished UTF-8 tail stays in utf8_pending_ until the next call. A byte that
// is not UTF-8, such as 0xFF, becomes its own key.
void KeyInput::take_bytes(const char* data, std::size_t size) {
  last_input_ = Clock::now();
  if (mode_ == Decode::Terminal) {
    decoder_.feed(reinterpret_cast<const std::uint8_t*>(data), size);
    return;
  }
  utf8_pending_.append(data, size);
  const std::string_view all = utf8_pending_;
  std::size_t pos = 0;
  while (pos < all.size()) {
    const auto byte = static_cast<std::uint8_t>(all[pos]);
    if (byte < 0x80) {
      byte_keys_.push_back(key_for_char(byte));
      ++pos;
      continue;
    }
    const Utf8Step step = decode_utf8(all.substr(pos));
    if (step.status == Utf8Step::Status::Incomplete) break;
    const auto code = step.status == Utf8Step::Status::Char ? unicode_to_cp437(step.ch)
                                                            : std::nullopt;
    if (code) {
      byte_keys_.push_back({*code, 0});  // typed with Alt and the keypad on a PC
      pos += step.length;
    } else {
      // Not UTF-8, or a character the code page lacks: the byte stands for itself.
      byte_keys_.push_back(key_for_char(byte));
      ++pos;
    }
  }
  utf8_pending_.erase(0, pos);
}

// In Bytes mode, bytes of a UTF-8 character that will never be completed become one key each.
void KeyInput::take_end() {
  end_ = true;
  if (mode_ == Decode::Terminal) {
    decoder_.timeout();  // a final lone Esc is the Esc key
  } else {
    for (const char c : utf8_pending_) byte_keys_.push_back(key_for_char(static_cast<std::uint8_t>(c)));
    utf8_pending_.clear();
  }
}

// Reads at most once per call, up to 4096 bytes. A wake is drained, but input that is ready at the
// same time is still read. EINTR gives Woken, and any other poll error ends the input.
KeyInput::Wait KeyInput::wait_and_read(int timeout_ms) {
  if (end_) return Wait::End;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {exit_guard::wake_fd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  const int ready = ::poll(fds, count, timeout_ms);
  if (ready < 0) return errno == EINTR ? Wait::Woken : Wait::End;
  if (ready == 0) return Wait::Timeout;
  if (count == 2 && (fds[1].revents & POLLIN)) {
    exit_guard::drain_wake();
    if (fds[0].revents == 0) return Wait::Woken;
  }
  if (fds[0].revents & POLLNVAL) {
    take_end();
    return Wait::End;
  }
  if (fds[0].revents == 0) return Wait::Woken;
  char buffer[4096];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    take_bytes(buffer, static_cast<std::size_t>(n));
    return Wait::Data;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Wait::Woken;
  // 0 is the end of a file or pipe; EIO is a terminal that hung up.
  take_end();
  return Wait::End;
}

// Never reads the input; it only waits on the wake pipe, for at most kRetakeLookMs, and then tries
// to take the terminal. A negative timeout waits 200 ms; a timeout of 50 waits 50.
KeyInput::Wait KeyInput::wait_for_foreground(int timeout_ms) {
  const int wait_ms = timeout_ms < 0 ? kRetakeLookMs : std::min(timeout_ms, kRetakeLookMs);
  pollfd wake{exit_guard::wake_fd(), POLLIN, 0};
  const int ready = wake.fd >= 0 ? ::poll(&wake, 1, wait_ms) : ::poll(nullptr, 0, wait_ms);
  if (ready > 0) exit_guard::drain_wake();
  exit_guard::retake_if_foreground();
  return ready == 0 ? Wait::Timeout : Wait::Woken;
}

// A pending signal comes before everything else. A repaint also swallows a pending resize, because
// the screen is drawn afresh anyway. Queued keys come before the end. The deadline is fixed once,
// so a timeout of 0 makes a single check.
InputEvent KeyInput::read_key(PcKey* key, int timeout_ms) {
  const bool forever = timeout_ms < 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    if (TerminalSession::pending_signal() != 0) return InputEvent::Signal;
    if (TerminalSession::take_repaint()) {
      TerminalSession::take_resize();
      return InputEvent::Repaint;
    }
    if (TerminalSession::take_resize()) return InputEvent::Resize;
    if (held_long_enough()) decoder_.timeout();
    if (has_queued()) {
      const PcKey next = mode_ == Decode::Terminal ? decoder_.pop() : byte_keys_.front();
      if (mode_ == Decode::Bytes) byte_keys_.pop_front();
      if (key != nullptr) *key = next;
      return InputEvent::Key;
    }
    if (end_) return InputEvent::End;
    int wait_ms = forever ? -1 : milliseconds_until(deadline);
    const int esc_left = esc_wait_left_ms();
    if (esc_left >= 0) wait_ms = wait_ms < 0 ? esc_left : std::min(wait_ms, esc_left);
    const Wait result = exit_guard::retake_owed() ? wait_for_foreground(wait_ms)
                                                  : wait_and_read(wait_ms);
    // Once the Esc wait is over, the held bytes are flushed and the loop runs again, so a lone Esc
    // comes out before the deadline is checked. A result of Data or Woken also loops.
    if (result == Wait::Timeout) {
      if (held_long_enough()) {
        decoder_.timeout();
        continue;
      }
      if (!forever && Clock::now() >= deadline) return InputEvent::Timeout;
    }
  }
}

// Never blocks: the input is read only when poll with a zero timeout finds it ready.
bool KeyInput::key_waiting() {
  if (held_long_enough()) decoder_.timeout();
  if (has_queued()) return true;
  if (end_) return false;
  pollfd ready{fd_, POLLIN, 0};
  if (::poll(&ready, 1, 0) > 0) wait_and_read(0);
  return has_queued();
}

// Does nothing unless the input is a tty. Otherwise it drops the kernel's unread input together
// with every held and decoded key.
void KeyInput::flush() {
  if (isatty(fd_) != 1) return;
  tcflush(fd_, TCIFLUSH);
  decoder_.reset();
  byte_keys_.clear();
  utf8_pending_.clear();
}

// Keys that arrive while waiting stay queued for read_key. The answer is given back as column,
// then row, and nothing comes back on a timeout, a signal or a failed write.
std::optional<std::pair<int, int>> KeyInput::query_cursor_position(int out_fd, int timeout_ms) {
  if (mode_ != Decode::Terminal || out_fd < 0 || end_) return std::nullopt;
  decoder_.take_cursor_report();  // a stale answer is no answer to this question
  decoder_.expect_cursor_report(true);
  if (!write_all(out_fd, ansi::kCursorPositionQuery)) {
    decoder_.expect_cursor_report(false);
    return std::nullopt;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  std::optional<std::pair<int, int>> report;
  while (!(report = decoder_.take_cursor_report())) {
    if (TerminalSession::pending_signal() != 0) break;
    if (held_long_enough()) decoder_.timeout();
    const int left = milliseconds_until(deadline);
    if (left <= 0) break;
    const int esc_left = esc_wait_left_ms();
    const int wait_ms = esc_left >= 0 ? std::min(left, esc_left) : left;
    if (wait_and_read(wait_ms) == Wait::End) {
      report = decoder_.take_cursor_report();
      break;
    }
  }
  decoder_.expect_cursor_report(false);
  if (!report) return std::nullopt;
  return std::pair{report->second, report->first};  // the terminal answers row first
}

}  // namespace platform
