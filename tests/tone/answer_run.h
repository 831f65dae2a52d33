// A program state for edit_line without the real program: its keys are bytes in a real pipe,
// decoded as a redirected input's bytes or as a terminal's key sequences.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_input.h"
#include "platform/terminal.h"
#include "tone/line_editor.h"
#include "tone/program_state.h"

namespace tone {

// The pipe's write end stays open for type() until hang_up(); where the text goes is up to the
// test.
struct AnswerRun {
  int fds[2] = {-1, -1};
  std::optional<platform::KeyInput> keys;
  ProgramState state;

  AnswerRun(std::string_view bytes, platform::KeyInput::Decode decode) {
    EXPECT_EQ(pipe(fds), 0);
    type(bytes);
    keys.emplace(fds[0], decode);
    state.keys = &*keys;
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
  std::string answer() {
    LineState line;
    edit_line(state, line);
    return std::string(line.text());
  }
};

}  // namespace tone
