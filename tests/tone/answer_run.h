// The answer line without the real program: its keys are bytes in a real pipe, decoded as a
// redirected input's bytes or as a terminal's key sequences; its text goes where the test says.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_input.h"
#include "tests/tone/capture_sink.h"
#include "tone/beeper.h"
#include "tone/answer_line/answer_input.h"
#include "tone/screen_window.h"
#include "tone/text_stream.h"

namespace tone {

// Stands in for the speaker, which cannot sound here: counts the waits for silence and the
// cut-offs, and writes each wait into `log` when there is one.
struct CountingBeeper final : Beeper {
  int waits = 0;
  int silenced = 0;
  std::string* log = nullptr;
  void wait_silent() override {
    ++waits;
    if (log) *log += "<silent>";
  }
  void silence() override { ++silenced; }
};

// The pipe's write end stays open for type() until hang_up(). The text goes through `sink`
// (where to is up to the test), as on a stream until the test starts `window`.
struct AnswerRun {
  int fds[2] = {-1, -1};
  std::optional<platform::KeyInput> keys;
  CaptureSink sink;
  TextStream stream{sink};
  ScreenWindow window{sink};
  bool on_window = false;
  CountingBeeper beeper;
  std::optional<AnswerLine> line;

  AnswerRun(std::string_view bytes, platform::KeyInput::Decode decode) {
    EXPECT_EQ(pipe(fds), 0);
    type(bytes);
    keys.emplace(fds[0], decode);
    line.emplace(AnswerLine{*keys, {}, beeper, {}});
  }
  ~AnswerRun() {
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  AnswerRun(const AnswerRun&) = delete;
  AnswerRun& operator=(const AnswerRun&) = delete;

  void type(std::string_view bytes) {
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The end of the input: a redirected input's end, or a terminal that has gone.
  void hang_up() {
    close(fds[1]);
    fds[1] = -1;
  }
  // From now on the text is on a terminal's window of `size`, its cursor at `cursor`.
  void start_window(platform::TerminalSize size, std::pair<int, int> cursor) {
    window.start(size, cursor);
    on_window = true;
  }
  TextOutput& text() {
    if (on_window) return window;
    return stream;
  }
  // The answer shown as the program shows it with its text where it is now: drawn on the
  // window, or written to the stream when its line ends.
  AnswerLine& answer_line() {
    line->screen = {};
    if (on_window) line->screen.window = &window;
    else line->screen.echo = &stream;
    return *line;
  }
  std::string answer() {
    LineState answer;
    edit_line(answer_line(), answer);
    return std::string(answer.text());
  }
};

}  // namespace tone
