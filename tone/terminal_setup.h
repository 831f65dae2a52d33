// Where px-beep's keys come from and its text goes, by how standard input and output are
// connected: the terminal session (raw mode, the signals that end the program), the key source,
// and the text outputs with the sinks behind them.
//
// Text goes to the terminal's text window, or to standard output when that is not a terminal;
// then the answer is drawn on a window of its own on the terminal, when the keys are typed
// there. With neither a terminal, the session's bytes go nowhere.
#pragma once

#include <optional>
#include <string_view>

#include "platform/key_input.h"
#include "platform/terminal.h"
#include "tone/answer_line/answer_input.h"
#include "tone/byte_sink.h"
#include "tone/screen_window.h"
#include "tone/text_output.h"
#include "tone/text_stream.h"

namespace tone {

// Standard output when it is not the terminal: short writes are retried, and a failed write
// (the reader of a pipe has gone) closes it for good. A pipe nobody reads does not hold the
// program: the bytes go through a non-blocking opening of its own, and once a signal asks the
// program to end, what cannot go at once is dropped.
class StdoutSink final : public ByteSink {
 public:
  StdoutSink();
  ~StdoutSink();
  StdoutSink(const StdoutSink&) = delete;
  StdoutSink& operator=(const StdoutSink&) = delete;
  void write(std::string_view bytes) override;
  bool closed() const override { return closed_; }

 private:
  int twin_fd_ = -1;  // the non-blocking opening, owned; -1 for a file (writes to it go straight)
  bool closed_ = false;
};

// The terminal session's screen output.
class SessionSink final : public ByteSink {
 public:
  explicit SessionSink(platform::TerminalSession& session) : session_(session) {}
  void write(std::string_view bytes) override { session_.write(bytes); }

 private:
  platform::TerminalSession& session_;
};

class TerminalSetup {
 public:
  // Raw mode, the signals and the key source. Nothing is written yet.
  TerminalSetup();
  ~TerminalSetup();
  TerminalSetup(const TerminalSetup&) = delete;
  TerminalSetup& operator=(const TerminalSetup&) = delete;

  // Starts the windows below what the shell has shown, asking the terminal where its cursor is.
  // Until then text goes out as on a stream.
  void start_windows();

  // Banner, prompts, messages and reports.
  TextOutput& text();
  platform::KeyInput& keys() { return *keys_; }
  // Where the answer shows while it is typed.
  AnswerScreen answer_screen();
  // Where the terminal's cursor is now ({column, row}), asked as the windows' start asks it;
  // nothing when no window shows on the terminal or it does not answer.
  std::optional<std::pair<int, int>> ask_cursor();
  // Neither standard input nor standard output is redirected.
  bool user_at_terminal() const { return !input_redirected_ && !output_redirected_; }

  // Gives the terminal back: whole-screen scrolling, default colours, the cursor.
  void give_back();

 private:
  // The answer has a window of its own on the terminal: the keys are typed there, the text goes
  // elsewhere.
  bool answers_on_terminal() const;

  bool input_redirected_ = false;
  bool output_redirected_ = false;
  int null_fd_ = -1;  // the session's output when there is no terminal at all
  std::optional<platform::TerminalSession> session_;
  std::optional<platform::KeyInput> keys_;
  std::optional<SessionSink> session_sink_;
  StdoutSink stdout_sink_;
  std::optional<TextStream> stream_;  // the text, until (or unless) a window shows it
  std::optional<ScreenWindow> window_;  // the text on the terminal
  // A window on the terminal for the answer while it is typed, only when standard input is the
  // terminal but standard output is not.
  std::optional<ScreenWindow> answer_window_;
};

}  // namespace tone
