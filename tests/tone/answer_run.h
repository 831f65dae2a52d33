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
#include "tone/console_output.h"
#include "tone/line_editor.h"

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

// The pipe's write end stays open for type() until hang_up(); where the text goes is up to the
// test (through `sink`).
struct AnswerRun {
  int fds[2] = {-1, -1};
  std::optional<platform::KeyInput> keys;
  CaptureSink sink;
  Console text;
  CountingBeeper beeper;
  std::optional<AnswerLine> line;

  AnswerRun(std::string_view bytes, platform::KeyInput::Decode decode) {
    EXPECT_EQ(pipe(fds), 0);
    type(bytes);
    keys.emplace(fds[0], decode);
    text.sink = &sink;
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
  // The answer shown as the program shows it with its text on `text` as the text is now.
  AnswerLine& answer_line() {
    line->screen = answer_on_text(text, nullptr);
    return *line;
  }
  std::string answer() {
    LineState answer;
    edit_line(answer_line(), answer);
    return std::string(answer.text());
  }
};

}  // namespace tone
