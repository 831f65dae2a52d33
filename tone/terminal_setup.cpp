#include "tone/terminal_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ansi.h"
#include "platform/bounded_write.h"
#include "platform/cursor_query.h"

namespace tone {

using platform::KeyInput;
using platform::TerminalSession;

StdoutSink::StdoutSink() : twin_fd_(platform::open_nonblocking_twin(STDOUT_FILENO)) {}

StdoutSink::~StdoutSink() {
  if (twin_fd_ >= 0) ::close(twin_fd_);
}

void StdoutSink::write(std::string_view bytes) {
  if (closed_) return;
  // Bytes dropped because the program is ending leave the output open: the end's own signal
  // ends the run, not a closed output's.
  const int fd = twin_fd_ >= 0 ? twin_fd_ : STDOUT_FILENO;
  if (!platform::write_all(fd, bytes) && TerminalSession::pending_signal() == 0) closed_ = true;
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

  // SIGPIPE, from a closed pipe or from elsewhere, is one of the session's ending signals: the
  // write fails (EPIPE), the run ends after the answer in hand and the program dies by it.
  session_sink_.emplace(*session_);
  if (output_redirected_) stream_.emplace(stdout_sink_);
  else stream_.emplace(*session_sink_);
}

TerminalSetup::~TerminalSetup() {
  session_.reset();
  if (null_fd_ >= 0) ::close(null_fd_);
}

std::optional<std::pair<int, int>> TerminalSetup::ask_cursor() {
  if (!output_redirected_) {
    return input_redirected_ ? platform::query_cursor_through_tty(STDOUT_FILENO)
                             : keys_->query_cursor_position(STDOUT_FILENO);
  }
  if (answers_on_terminal()) return keys_->query_cursor_position(session_->output_fd());
  return std::nullopt;
}

bool TerminalSetup::answers_on_terminal() const {
  return output_redirected_ && !input_redirected_ && session_->output_is_terminal();
}

void TerminalSetup::start_windows() {
  if (!output_redirected_) {
    const auto where = ask_cursor();
    window_.emplace(*session_sink_);
    window_->start(session_->size(), where);
  }
  // The answer is shown on the terminal the keys are typed at, when the text goes elsewhere.
  if (answers_on_terminal()) {
    const auto where = ask_cursor();
    answer_window_.emplace(*session_sink_);
    answer_window_->start(session_->size(), where);
  }
}

TextOutput& TerminalSetup::text() {
  if (window_) return *window_;
  return *stream_;
}

AnswerScreen TerminalSetup::answer_screen() {
  AnswerScreen screen;
  screen.terminal = &*session_;
  screen.ask_cursor = [this] { return ask_cursor(); };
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
