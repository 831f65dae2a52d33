// edit_line with keys from the terminal (here the bytes of a pipe through the terminal's key
// decoder), its screen read through a terminal emulator: the beep waits for the tone, the key
// legend keeps its state from prompt to prompt, keys typed ahead go to the next answer.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/emulated_screen.h"
#include "tests/tone/answer_run.h"
#include "tone/program_end.h"

namespace tone {
namespace {

// Keys typed at a terminal (through its key decoder), its screen an emulated terminal. `log`
// records the screen's bytes and each wait for silence, in order.
struct TypedRun : AnswerRun {
  testsupport::EmulatedScreen vt{80, 25};
  std::string log;

  explicit TypedRun(std::string_view typed)
      : AnswerRun(typed, platform::KeyInput::Decode::Terminal) {
    sink.to = [this](std::string_view bytes) {
      vt.feed(bytes);
      log += bytes;
    };
    beeper.log = &log;
    start_window({80, 25}, std::pair{1, 1});
  }
};

TEST(TerminalAnswer, TheBeepWaitsForSilenceFirst) {
  TypedRun run("1\x07\x1b[A\r");  // Ctrl+G and Up beep
  EXPECT_EQ(run.answer(), "1");
  const std::size_t first = run.log.find("<silent>\a");
  ASSERT_NE(first, std::string::npos) << "each bell comes right after a wait for silence";
  EXPECT_NE(run.log.find("<silent>\a", first + 1), std::string::npos);
  EXPECT_EQ(run.log.find("\a"), first + 8) << "no bell before its wait";
}

TEST(TerminalAnswer, KeyLegendKeepsItsStateFromOneAnswerToTheNext) {
  TypedRun run("\x14" "12\r34\r");
  EXPECT_EQ(run.answer(), "12");
  EXPECT_TRUE(run.line->memory.key_legend_shown);
  EXPECT_EQ(run.vt.trimmed_row_1based(25).substr(0, 9), "1       2");
  run.window.new_line();
  EXPECT_EQ(run.answer(), "34");
  EXPECT_TRUE(run.line->memory.key_legend_shown);
  EXPECT_EQ(run.vt.trimmed_row_1based(25).substr(0, 9), "1       2");
}

TEST(TerminalAnswer, KeysTypedAheadAreReadByTheNextAnswerAndEachStartsInReplaceMode) {
  TypedRun run("12\x1b[2~\r" "34\x1b[H" "5\r");  // Ins at the end of the first answer
  EXPECT_EQ(run.answer(), "12");
  EXPECT_EQ(run.answer(), "54");
}

TEST(TerminalAnswer, TheCursorIsHiddenAgainAfterTheAnswerAndStandsAfterIt) {
  TypedRun run("4405\x1b[D\x1b[D\r");
  EXPECT_EQ(run.answer(), "4405");
  EXPECT_FALSE(run.vt.cursor_visible());
  EXPECT_EQ(run.window.column(), 5) << "after the answer, where the line end follows";
}

TEST(TerminalAnswer, BreakLeavesTheCursorAfterTheAnswer) {
  TypedRun run("44\x1b[H\x03");
  EXPECT_THROW(run.answer(), BreakRequest);
  EXPECT_EQ(run.window.column(), 3);
  EXPECT_EQ(run.vt.trimmed_row_1based(1), "44");
}

TEST(TerminalAnswer, AClosedTerminalStopsTheProgram) {
  TypedRun run("44");
  run.hang_up();
  EXPECT_THROW(run.answer(), StopRequest);
}

}  // namespace
}  // namespace tone
