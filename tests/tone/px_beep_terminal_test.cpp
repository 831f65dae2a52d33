// The real px-beep in a pseudo-terminal, its screen read through libvterm: where the text
// starts, the bottom row nobody writes, scrolling, the cursor while typing and after the end,
// breaks, signals, and each redirection next to a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <vterm.h>

#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/tone/px_beep_run.h"

namespace {

using px_beep_test::kProgram;
using px_beep_test::kPrompt;
using px_beep_test::trimmed;
using testsupport::PtyOptions;
using testsupport::PtyTerminal;

// Waits until the prompt shows `count` times on the screen and waits for its answer (the
// cursor, hidden from the first output on, shows only then).
bool wait_prompts(PtyTerminal& t, int count) {
  return t.wait_until([&] {
    int seen = 0;
    for (int r = 0; r < 25; ++r) seen += t.row_text(r).find(kPrompt) == 0;
    return seen >= count && t.cursor_visible();
  });
}

int exit_status(std::optional<int> status) {
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

TEST(PxBeepTerminal, StartsBelowTheShellPromptAndGivesTheCursorBack) {
  PtyTerminal t({kProgram}, {.preamble = "$ ls\r\nnotes.txt\r\n$ px-beep\r\n"});
  ASSERT_TRUE(wait_prompts(t, 1)) << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(2)), "$ px-beep");
  EXPECT_EQ(trimmed(t.row_text(3)), "");  // the opening line: one blank
  EXPECT_EQ(trimmed(t.row_text(4)), "hF·QuB·oRB");
  EXPECT_EQ(trimmed(t.row_text(6)), "Harbor Finch's Swift Pitch Tone Generator");
  EXPECT_EQ(trimmed(t.row_text(8)), "use 'px-beep /?' for info");
  EXPECT_EQ(trimmed(t.row_text(10)), kPrompt);
  // The cursor shows, as an underline, only while the answer is typed.
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(t.cursor(), (std::pair{48, 10}));
  EXPECT_EQ(t.cell(6, 6).fg, 7);
  EXPECT_EQ(t.cell(6, 6).bg, 0);

  t.send("36\r");
  ASSERT_TRUE(wait_prompts(t, 2)) << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(10)), kPrompt + " 36");
  EXPECT_EQ(trimmed(t.row_text(11)), "Invalid Tone");
  t.send("0\r");
  const auto status = t.wait_exit();
  t.pump();
  EXPECT_EQ(exit_status(status), 0);
  EXPECT_EQ(trimmed(t.row_text(12)), kPrompt + " 0");
  EXPECT_EQ(t.cursor(), (std::pair{0, 13})) << "the shell goes on below the last line";
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_NE(t.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  // The whole screen scrolls again.
  EXPECT_NE(t.output().rfind("\x1b[r"), std::string::npos);
  EXPECT_GT(t.output().rfind("\x1b[r"), t.output().rfind("\x1b[1;24r"));
}

TEST(PxBeepTerminal, OnTheBottomRowTheWindowScrollsAndTheBottomRowIsNeverTouched) {
  std::string preamble;
  for (int r = 1; r <= 24; ++r) preamble += "line " + std::to_string(r) + "\r\n";
  preamble += "$ px-beep";  // the shell's prompt on the bottom row, the cursor after it
  PtyTerminal t({kProgram}, {.preamble = preamble});
  ASSERT_TRUE(wait_prompts(t, 1)) << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(24)), "$ px-beep");
  EXPECT_EQ(trimmed(t.row_text(23)), kPrompt);
  // One scroll before the first line, then one for each of the seven lines.
  EXPECT_EQ(trimmed(t.row_text(15)), "line 24") << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(0)), "line 9");

  for (int i = 0; i < 12; ++i) t.send("-1\r");
  const auto refusals = [&] {
    int n = 0;
    for (std::size_t at = 0; (at = t.output().find("Invalid Tone", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  ASSERT_TRUE(t.wait_until([&] { return refusals() == 12; })) << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(22)), "Invalid Tone");
  t.send("0\r");
  EXPECT_EQ(exit_status(t.wait_exit()), 0);
  t.pump();
  EXPECT_EQ(trimmed(t.row_text(24)), "$ px-beep") << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(22)), kPrompt + " 0");
  EXPECT_EQ(t.cursor(), (std::pair{0, 23}));
}

TEST(PxBeepTerminal, CtrlCShowsBreakAfterTheAnswerAndWaitsForAKey) {
  PtyTerminal t({kProgram}, {.preamble = "$ px-beep\r\n"});
  ASSERT_TRUE(wait_prompts(t, 1)) << t.screen_text();
  t.send("44");
  ASSERT_TRUE(t.wait_for_text(kPrompt + " 44"));
  t.send("\x03");
  ASSERT_TRUE(t.wait_for_text("Hit any key to return to system")) << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(8)), kPrompt + " 44*Break*");
  EXPECT_EQ(trimmed(t.row_text(9)), "Hit any key to return to system");
  EXPECT_FALSE(t.wait_exit(300).has_value()) << "ends only after a key";
  t.send("x");
  EXPECT_EQ(exit_status(t.wait_exit()), 0);
  t.pump();
  EXPECT_EQ(t.cursor(), (std::pair{0, 10}));
  EXPECT_TRUE(t.cursor_visible());
}

TEST(PxBeepTerminal, ASignalEndsThroughTheEndSequence) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    PtyTerminal t({kProgram}, {.preamble = "$ px-beep\r\n"});
    ASSERT_TRUE(wait_prompts(t, 1)) << t.screen_text();
    const termios before = t.settings();
    ASSERT_EQ(before.c_lflag & ICANON, 0u) << "raw while the prompt waits";
    t.send("440\r");
    ASSERT_TRUE(wait_prompts(t, 2));
    t.signal(sig);
    const auto status = t.wait_exit();
    ASSERT_TRUE(status.has_value()) << "signal " << sig;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << "signal " << sig;
    t.pump();
    EXPECT_TRUE(t.cursor_visible()) << "signal " << sig;
    EXPECT_NE(t.settings().c_lflag & ICANON, 0u) << "terminal mode given back, signal " << sig;
    EXPECT_EQ(t.output().find("Hit any key"), std::string::npos);
  }
}

TEST(PxBeepTerminal, AClosedTerminalEndsTheProgram) {
  PtyTerminal t({kProgram}, {.preamble = "$ px-beep\r\n"});
  ASSERT_TRUE(wait_prompts(t, 1)) << t.screen_text();
  t.hang_up();
  EXPECT_TRUE(t.wait_exit().has_value());
}

TEST(PxBeepTerminal, InputFromAPipeIsShownOnTheTerminal) {
  PtyOptions options{.preamble = "$ px-beep < answers\r\n"};
  options.stdin_data = "440\r\n\x1b" "36\n0\n";
  PtyTerminal t({kProgram}, options);
  const auto status = t.wait_exit();
  t.pump();
  EXPECT_EQ(exit_status(status), 0);
  EXPECT_EQ(trimmed(t.row_text(8)), kPrompt + " 440") << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(9)), kPrompt + " 36");
  EXPECT_EQ(trimmed(t.row_text(10)), "Invalid Tone");
  EXPECT_EQ(trimmed(t.row_text(11)), kPrompt + " 0");
  EXPECT_EQ(t.cursor(), (std::pair{0, 12}));
  EXPECT_EQ(t.output().find("Hit any key"), std::string::npos);
}

TEST(PxBeepTerminal, EndOfPipedInputIsReportedOnTheTerminalWithoutAKeyWait) {
  PtyOptions options{.preamble = "$ px-beep < answers\r\n"};
  options.stdin_data = "440\n";
  PtyTerminal t({kProgram}, options);
  EXPECT_EQ(exit_status(t.wait_exit()), 1);
  t.pump();
  EXPECT_EQ(trimmed(t.row_text(9)), kPrompt);
  EXPECT_EQ(trimmed(t.row_text(10)),
            "Input past end of file in module PX-BEEP  at address 0D3C:00A7")
      << t.screen_text();
  EXPECT_EQ(t.cursor(), (std::pair{0, 11}));
}

TEST(PxBeepTerminal, OutputToAFileWhileTheAnswerIsTypedOnTheTerminal) {
  PtyOptions options{.preamble = "$ px-beep > transcript\r\n"};
  options.capture_stdout = true;
  PtyTerminal t({kProgram}, options);
  // Nothing but the answer appears on the terminal; it is typed where the cursor was.
  // Ready for keys once the cursor, hidden at the start, shows for the answer.
  ASSERT_TRUE(t.wait_until([&] {
    return t.output().find("\x1b[?25l") != std::string::npos && t.cursor_visible();
  })) << t.screen_text();
  t.send("4x\b40\r");
  ASSERT_TRUE(t.wait_for_text("440")) << t.screen_text();
  t.send("0\r");
  EXPECT_EQ(exit_status(t.wait_exit()), 0);
  t.pump();
  EXPECT_EQ(trimmed(t.row_text(1)), "440") << t.screen_text();
  EXPECT_EQ(trimmed(t.row_text(2)), "0");
  EXPECT_EQ(t.stdout_data().find("\x1b"), std::string::npos);
  const std::string prompt = kPrompt + " ";
  EXPECT_NE(t.stdout_data().find(prompt + "440\r\n" + prompt + "0\r\n"), std::string::npos)
      << t.stdout_data();
}

}  // namespace
