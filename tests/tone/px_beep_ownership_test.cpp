// px-beep and the terminal it borrows: every ending signal, output nobody reads, a closed
// standard input, the cursor question through /dev/tty cut short, symbols that arrive as UTF-8,
// and a stop and continue from an interactive shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/support/ending_signals.h"
#include "tests/support/interactive_shell.h"
#include "tests/support/pty_terminal.h"
#include "tests/tone/px_beep_run.h"

namespace {

using px_beep_test::kProgram;
using px_beep_test::kPrompt;
using px_beep_test::trimmed;
using testsupport::PtyTerminal;
using testsupport::kEndedWithinMs;

constexpr const char* kInputPastEnd = "Input past end";

// The key legend (the function keys' numbers) on the bottom row of an 80x25 terminal.
bool legend_shown(const PtyTerminal& term) { return term.row_text(24).rfind("1       2", 0) == 0; }

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every signal whose default action ends a process, at the prompt: the terminal back (modes,
// scrolling region, cursor), then death by that signal for the parent to see.
TEST(PxBeepOwnership, EveryEndingSignalRestoresAndDiesByIt) {
  for (const testsupport::NamedSignal& c : testsupport::ending_signals()) {
    PtyTerminal term({kProgram});
    ASSERT_TRUE(term.wait_for_text(kPrompt)) << c.name;
    term.send("44");
    term.pump(100, 50);
    term.signal(c.signal);
    const auto status = term.wait_exit();
    ASSERT_TRUE(status) << c.name;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << c.name << ": " << *status;
    EXPECT_TRUE(testsupport::cooked(term.settings())) << c.name;
    EXPECT_TRUE(term.cursor_visible()) << c.name;
    EXPECT_NE(term.output().rfind("\x1b[r"), std::string::npos) << c.name << ": scroll region";
  }
}

// Answers from a pipe, results into a pipe nobody reads: the program waits in a write when the
// signal comes, and is gone all the same.
TEST(PxBeepOwnership, ASignalEndsTheRunWhileNobodyReadsTheOutput) {
  std::string answers;
  for (int i = 0; i < 15000; ++i) answers += "x\n";
  PtyTerminal term({kProgram}, {.stdin_data = answers + "0\n", .capture_stdout = true});
  usleep(300'000);
  ASSERT_FALSE(term.ended()) << "the answers ran out before the output blocked";
  term.signal(SIGTERM);
  const auto status = term.wait_exit_unread(kEndedWithinMs);
  ASSERT_TRUE(status) << "still running " << kEndedWithinMs << " ms after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
}

// A closed standard input is an input that has ended (error 62's report), not a pipe of the
// program's own read as keys; closed outputs change nothing else.
TEST(PxBeepOwnership, ClosedStandardDescriptors) {
  struct Case {
    const char* closing;
    bool input_closed;
  };
  for (const Case c : {Case{"<&-", true}, Case{">&-", false}, Case{"2>&-", false},
                       Case{"<&- 2>&-", true}}) {
    PtyTerminal term({"/bin/sh", "-c", std::string("exec \"$0\" ") + c.closing, kProgram});
    if (!c.input_closed) {
      // With standard output closed the prompt goes nowhere: the keys are typed once the
      // terminal is in raw mode.
      ASSERT_TRUE(term.wait_until([&] { return !testsupport::cooked(term.settings()); })) << c.closing;
      term.pump(200, 100);
      term.send("0\r");
    }
    const auto status = term.wait_exit();
    ASSERT_TRUE(status) << c.closing << ": still running";
    ASSERT_TRUE(WIFEXITED(*status)) << c.closing << ": " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), c.input_closed ? 1 : 0) << c.closing;
    if (c.input_closed) {
      EXPECT_TRUE(term.contains(kInputPastEnd)) << c.closing << "\n" << term.screen_text();
    }
    EXPECT_TRUE(testsupport::cooked(term.settings())) << c.closing;
  }
}

// Keys from a pipe: the terminal is asked where its cursor is through /dev/tty, in raw mode for
// the answer. A signal during that wait puts /dev/tty's modes back too.
TEST(PxBeepOwnership, ASignalDuringTheCursorQuestionRestoresTheTerminal) {
  PtyTerminal term({kProgram}, {.stdin_data = "440\n0\n", .answer_queries = false});
  ASSERT_TRUE(term.wait_until([&] { return term.output().find("\x1b[6n") != std::string::npos; }));
  ASSERT_FALSE(testsupport::cooked(term.settings())) << "the question's raw mode";
  term.signal(SIGTERM);
  const auto status = term.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  EXPECT_TRUE(testsupport::cooked(term.settings()));
}

// A glyph that arrives as UTF-8 goes into the answer as a character, even where code page 437
// gives it a control key's code; control bytes act as before.
TEST(PxBeepOwnership, SymbolsAreCharactersInTheAnswer) {
  struct Case {
    const char* name;
    std::string input;
    int answers;        // prompts answered before the 0
    bool breaks;        // the run ends with a break report
    const char* shows;  // in the output, as the answer's echo
  };
  const Case cases[] = {
      {"a note (13) is no Enter", "4\xe2\x99\xaa" "40\n0\n", 1, false, "4\xe2\x99\xaa" "40"},
      {"a heart (3) is no Ctrl+C", "44\xe2\x99\xa5" "0\n0\n", 1, false, "44\xe2\x99\xa5" "0"},
      {"an inverse bullet (8) is no Backspace", "44\xe2\x97\x98\n0\n", 1, false,
       "44\xe2\x97\x98"},
      {"an arrow (27) is no Esc", "44\xe2\x86\x90\n0\n", 1, false, "44\xe2\x86\x90"},
      {"a carriage return byte is Enter", "4\r40\n0\n", 2, false, ""},
      {"byte 3 is Ctrl+C", "44\x03" "0\n0\n", 0, true, ""},
  };
  for (const Case& c : cases) {
    const auto r = testsupport::run_piped({kProgram}, c.input);
    ASSERT_FALSE(r.timed_out) << c.name;
    EXPECT_EQ(count(r.out, kPrompt), static_cast<std::size_t>(c.breaks ? 1 : c.answers + 1))
        << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("*Break*") != std::string::npos, c.breaks) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << c.name << "\n" << r.out;
  }
}

// A stop at the prompt from an interactive shell gives the shell its terminal as it was; back
// in the foreground, the prompt, the answer so far and the legend are drawn again on the row
// the cursor is on, and typing goes on.
TEST(PxBeepOwnership, StopAndForegroundFromAnInteractiveShell) {
  testsupport::TempDir dir;
  testsupport::InteractiveShell shell(dir.path());
  PtyTerminal& term = shell.term();
  ASSERT_TRUE(term.wait_for_text("$ ")) << term.screen_text();
  const std::string before = shell.stty();
  ASSERT_NE(before, "?");

  const pid_t pid = shell.start(kProgram);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(term.wait_for_text(kPrompt)) << term.screen_text();
  term.send("12\x14");  // an answer begun, and Ctrl+T for the key legend
  ASSERT_TRUE(term.wait_until([&] { return term.contains(kPrompt + " 12") && legend_shown(term); }))
      << term.screen_text();

  kill(pid, SIGTSTP);
  ASSERT_TRUE(testsupport::wait_stopped(term, pid));
  ASSERT_TRUE(term.wait_for_text("Stopped")) << term.screen_text();
  EXPECT_EQ(shell.stty(), before) << "modes while stopped";
  EXPECT_TRUE(term.cursor_visible());

  ASSERT_TRUE(shell.clear());
  term.send("fg\r");
  // The prompt and the answer so far, the cursor shown after them, the legend on the bottom row.
  ASSERT_TRUE(term.wait_until([&] {
    return term.contains(kPrompt + " 12") && term.cursor_visible() && legend_shown(term);
  })) << term.screen_text();
  const auto [column, row] = term.cursor();
  EXPECT_EQ(trimmed(term.row_text(row)), kPrompt + " 12") << "the cursor's row";
  EXPECT_EQ(column, static_cast<int>(kPrompt.size()) + 3) << "after the answer";

  term.send("0\r");
  ASSERT_TRUE(term.wait_for_text(kPrompt + " 120"));
  term.send("0\r");
  ASSERT_TRUE(term.wait_until([&] { return kill(pid, 0) != 0; }, 10000)) << term.screen_text();
  EXPECT_EQ(shell.stty(), before) << "modes after the end";
}

}  // namespace
