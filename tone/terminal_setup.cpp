#include "tone/terminal_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ansi.h"
#include "platform/cursor_query.h"

namespace tone {

using platform::KeyInput;
using platform::TerminalSession;

void StdoutSink::write(std::string_view bytes) {
  while (!bytes.empty() && !closed_) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) closed_ = true;
    else bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

TerminalSetup::TerminalSetup() {
  input_redirected_ = isatty(STDIN_FILENO) != 1;
  output_redirected_ = isatty(STDOUT_FILENO) != 1;
  int screen_fd = STDOUT_FILENO;
  if (output_redirected_) {
    // The answer is shown on the terminal when the keys come from it; with no terminal at
    // all, the session's restore bytes go nowhere instead of into the output.
    if (input_redirected_) null_fd_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    screen_fd = input_redirected_ ? null_fd_ : -1;
  }
  session_.emplace(STDIN_FILENO, screen_fd);
  TerminalSession::set_restore_extra(platform::ansi::kResetScrollRegionKeepCursor);
  keys_.emplace(STDIN_FILENO,
                input_redirected_ ? KeyInput::Decode::Bytes : KeyInput::Decode::Terminal);

  // A closed pipe fails the write (EPIPE) instead of killing the program with the terminal
  // still in raw mode; the prompt loop ends the run after the answer in hand.
  ::signal(SIGPIPE, SIG_IGN);
  session_sink_.emplace(*session_);
  if (output_redirected_) stream_.emplace(stdout_sink_);
  else stream_.emplace(*session_sink_);
}

TerminalSetup::~TerminalSetup() {
  session_.reset();
  if (null_fd_ >= 0) ::close(null_fd_);
}

void TerminalSetup::start_windows() {
  if (!output_redirected_) {
    const auto where = input_redirected_ ? platform::query_cursor_through_tty(STDOUT_FILENO)
                                         : keys_->query_cursor_position(STDOUT_FILENO);
    window_.emplace(*session_sink_);
    window_->start(session_->size(), where);
  }
  // The answer is shown on the terminal the keys are typed at, when the text goes elsewhere.
  if (output_redirected_ && !input_redirected_ && session_->output_is_terminal()) {
    const int fd = session_->output_fd();
    answer_window_.emplace(*session_sink_);
    answer_window_->start(session_->size(), keys_->query_cursor_position(fd));
  }
}

TextOutput& TerminalSetup::text() {
  if (window_) return *window_;
  return *stream_;
}

AnswerScreen TerminalSetup::answer_screen() {
  AnswerScreen screen;
  screen.terminal = &*session_;
  if (window_) screen.window = &*window_;
  else screen.echo = &*stream_;
  if (answer_window_) {
    screen.window = &*answer_window_;
    screen.apart_from_text = true;
  }
  return screen;
}

void TerminalSetup::give_back() {
  if (answer_window_) answer_window_->finish();
  text().finish();
  session_->restore();
}

}  // namespace tone
