#include "platform/cursor_query.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/exit_guard.h"
#include "platform/key_input.h"

namespace platform {

namespace {

// The controlling terminal in raw mode for as long as the answer is awaited: the settings
// found are kept here, and put back by restore(). Meanwhile the exit guard holds them too, so
// a signal or a stop during the wait puts them back like the main terminal's.
class RawForAnswer {
 public:
  explicit RawForAnswer(int tty) : tty_(tty) {
    if (tcgetattr(tty_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    exit_guard::hold_second_terminal(tty_, saved_);
    tcsetattr(tty_, TCSANOW, &raw);
    active_ = true;
  }
  ~RawForAnswer() { restore(); }
  RawForAnswer(const RawForAnswer&) = delete;
  RawForAnswer& operator=(const RawForAnswer&) = delete;

  bool active() const { return active_; }
  void restore() {
    if (!active_) return;
    tcsetattr(tty_, TCSANOW, &saved_);
    exit_guard::release_second_terminal();
    active_ = false;
  }

 private:
  int tty_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::optional<std::pair<int, int>> query_cursor_through_tty(int out_fd) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  std::optional<std::pair<int, int>> where;
  RawForAnswer raw(tty);
  if (raw.active()) {
    KeyInput replies(tty, KeyInput::Decode::Terminal);
    where = replies.query_cursor_position(out_fd);
    raw.restore();
  }
  ::close(tty);
  return where;
}

}  // namespace platform
