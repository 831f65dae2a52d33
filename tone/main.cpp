// px-beep: prints its banner, asks for a frequency and plays it for 18.2 system ticks, again
// and again, until the answer is 0. "px-beep /?" prints a short help instead.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/ansi.h"
#include "platform/key_input.h"
#include "platform/terminal.h"
#include "tone/command_tail.h"
#include "tone/console_output.h"
#include "tone/number_input.h"
#include "tone/program_end.h"
#include "tone/program_error.h"
#include "tone/program_state.h"
#include "tone/speaker.h"
#include "tone/texts.h"

namespace tone {
namespace {

using platform::KeyInput;
using platform::TerminalSession;

// The tone's length in system clock ticks, as a single-precision number (0x4191999A).
constexpr float kToneDuration = 18.2f;
// Answers up to this are no tone; 0 ends the program before this test.
constexpr std::int16_t kHighestRefused = 36;

// ---- the run ----

void print_banner(ProgramState& s) {
  print_line(s.text, texts::kOpeningLine);
  print_line(s.text, texts::kTagLine);
  print_line(s.text, texts::kEmptyLine);
}

// `output_closed`: the reader of a redirected standard output has gone.
void prompt_loop(ProgramState& s, Speaker& speaker, const bool& output_closed) {
  for (const std::string_view line : texts::kBanner) print_line(s.text, line);
  print_line(s.text, texts::kEmptyLine);
  for (;;) {
    s.step = ProgramStep::Prompt;
    ask_number(s, texts::kTonePrompt, kOneIntegerInput, s.tone);
    // Nobody reads the answers' results any more: end as a program does on a broken pipe.
    if (output_closed) throw StopRequest{SIGPIPE};
    if (s.tone == 0) return;
    if (s.tone <= kHighestRefused) {
      print_line(s.text, texts::kInvalidTone);
      continue;
    }
    s.step = ProgramStep::Play;
    speaker.play(s.tone, kToneDuration);
    // play() may have waited for the tone before; a signal meanwhile ends the run here.
    if (const int sig = TerminalSession::pending_signal()) throw StopRequest{sig};
  }
}

// ---- the terminal ----

// Where the terminal's cursor is, asked through out_fd while the keys come from a pipe: the
// terminal is put into raw mode just for the answer, so that it is neither echoed nor held
// back for a whole line.
std::optional<std::pair<int, int>> ask_cursor_through_tty(int out_fd) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  std::optional<std::pair<int, int>> where;
  termios saved{};
  if (tcgetattr(tty, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &raw);
    KeyInput replies(tty, KeyInput::Decode::Terminal);
    where = replies.query_cursor_position(out_fd);
    tcsetattr(tty, TCSANOW, &saved);
  }
  ::close(tty);
  return where;
}

struct Terminal {
  std::optional<TerminalSession> session;
  std::optional<KeyInput> keys;
  int null_fd = -1;
  bool output_closed = false;  // a write to the redirected standard output failed
  ~Terminal() {
    session.reset();
    if (null_fd >= 0) ::close(null_fd);
  }
};

// Raw mode, signals and the key source, by how standard input and output are connected.
void open_terminal(ProgramState& s, Terminal& t) {
  s.input_redirected = isatty(STDIN_FILENO) != 1;
  s.output_redirected = isatty(STDOUT_FILENO) != 1;
  int screen_fd = STDOUT_FILENO;
  if (s.output_redirected) {
    // The answer is shown on the terminal when the keys come from it; with no terminal at
    // all, the session's restore bytes go nowhere instead of into the output.
    if (s.input_redirected) t.null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    screen_fd = s.input_redirected ? t.null_fd : -1;
  }
  t.session.emplace(STDIN_FILENO, screen_fd);
  TerminalSession::set_restore_extra(platform::ansi::kResetScrollRegionKeepCursor);
  t.keys.emplace(STDIN_FILENO,
                 s.input_redirected ? KeyInput::Decode::Bytes : KeyInput::Decode::Terminal);
  s.terminal = &*t.session;
  s.keys = &*t.keys;

  // A closed pipe fails the write (EPIPE) instead of killing the program with the terminal
  // still in raw mode; the prompt loop ends the run after the answer in hand.
  ::signal(SIGPIPE, SIG_IGN);
  const auto to_stdout = [&closed = t.output_closed](std::string_view bytes) {
    while (!bytes.empty() && !closed) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) closed = true;
      else bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  };
  const auto to_terminal = [&session = *t.session](std::string_view bytes) {
    session.write(bytes);
  };
  s.text.sink = s.output_redirected ? std::function<void(std::string_view)>(to_stdout)
                                    : std::function<void(std::string_view)>(to_terminal);
  s.answer_terminal.sink = to_terminal;
}

// The consoles begin below what the shell has shown.
void start_consoles(ProgramState& s, Terminal& t) {
  if (s.output_redirected) {
    start_stream(s.text);
  } else {
    const auto where = s.input_redirected ? ask_cursor_through_tty(STDOUT_FILENO)
                                          : t.keys->query_cursor_position(STDOUT_FILENO);
    start_screen(s.text, t.session->size(), where);
  }
  // The answer is shown on the terminal the keys are typed at, when the text goes elsewhere.
  if (s.output_redirected && !s.input_redirected && t.session->output_is_terminal()) {
    const int fd = t.session->output_fd();
    start_screen(s.answer_terminal, t.session->size(), t.keys->query_cursor_position(fd));
  }
}

int run(const std::string& tail) {
  ProgramState s;
  Terminal terminal;
  open_terminal(s, terminal);
  std::optional<Speaker> speaker;
  int stop_signal = 0;
  int status = 0;
  try {
    s.step = ProgramStep::StartUp;
    speaker.emplace();
    s.wait_silent = [&speaker] { speaker->wait_silent(); };
    s.silence = [&speaker] { speaker->end(); };
    start_consoles(s, terminal);
    print_banner(s);
    if (tail == texts::kHelpTail) {
      for (const std::string_view line : texts::kHelp) print_line(s.text, line);
    } else {
      prompt_loop(s, *speaker, terminal.output_closed);
    }
  } catch (const ProgramError& e) {
    // A reported error is no success, whether the program could not start, a request was
    // refused or the answers ran out before a 0: a script must be able to tell.
    status = 1;
    report_error(s, e.number);
  } catch (const BreakRequest&) {
    report_break(s);
  } catch (const StopRequest& stop) {
    stop_signal = stop.signal;
  }
  const int end_status = end_program(s);
  if (stop_signal != 0) platform::TerminalSession::die_by_signal(stop_signal);
  return status != 0 ? status : end_status;
}

}  // namespace
}  // namespace tone

int main(int argc, char** argv) { return tone::run(tone::command_tail(argc, argv)); }
