// tagliner and the terminal it borrows: an 80x24 terminal, one too small and Esc there, every
// ending signal, output the terminal does not take, closed standard descriptors, symbols that
// arrive as UTF-8, and a stop and continue from an interactive shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/editor/tagliner_screen.h"
#include "tests/support/ending_signals.h"
#include "tests/support/interactive_shell.h"
#include "tests/support/pty_terminal.h"

namespace {

using testsupport::InteractiveShell;
using testsupport::kEndedWithinMs;
using testsupport::PtyOptions;
using testsupport::PtyTerminal;
using testsupport::wait_stopped;

using namespace tagliner_test;

constexpr const char* kClosingText = "a SAUCE and SYRUP record tagger";
constexpr const char* kLegend = "[ESC] Exit";

class TaglinerOwnership : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::write_file(path_, std::string(100, 'x')); }
  std::string file() const { return testsupport::read_file(path_); }
  bool untouched() const { return file() == std::string(100, 'x'); }

  testsupport::TempDir dir_;
  std::string path_ = dir_.file("art.ans");
};

TEST_F(TaglinerOwnership, TheFormTheInformationPageAndTheEndAt80x24) {
  PtyTerminal term({TAGLINER_PATH, path_}, {.columns = 80, .rows = 24});
  ASSERT_TRUE(term.wait_for_text(kLegend)) << term.screen_text();
  EXPECT_NE(term.row_text(kLegendRow).find(kLegend), std::string::npos);
  EXPECT_TRUE(highlighted(term, kTitleRow));
  EXPECT_TRUE(term.contains("Record ID:"));
  EXPECT_FALSE(term.contains("80x24")) << "no notice at 80x24";

  term.send(kF3);
  ASSERT_TRUE(term.wait_until([&] { return !term.contains("Record ID:"); })) << term.screen_text();
  term.send("z");
  ASSERT_TRUE(term.wait_until([&] { return term.contains("Record ID:"); })) << term.screen_text();

  term.send(kF1);
  ASSERT_TRUE(term.wait_until([&] { return file().size() == 100 + 129; }));
  term.send(kEsc);
  const auto status = term.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(term.contains(kClosingText)) << term.screen_text();
  EXPECT_EQ(term.cursor(), std::make_pair(0, 23)) << "the shell goes on at row 24";
  EXPECT_TRUE(term.cursor_visible());
}

// Below 80x24 the notice fits the width with every number whole, keys are held back, and Esc
// ends the run at once: the held keys (F1 among them) are dropped, an edit is abandoned.
TEST_F(TaglinerOwnership, BelowTheLeastSizeTheNoticeFitsAndEscEnds) {
  struct Case {
    int columns;
    int rows;
    bool editing;  // an edit was in progress when the terminal shrank
  };
  for (const Case c : {Case{79, 24, false}, Case{80, 23, false}, Case{60, 20, false},
                       Case{31, 12, true}, Case{20, 10, false}}) {
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    SetUp();
    PtyTerminal term({TAGLINER_PATH, path_}, {.columns = 80, .rows = 25});
    ASSERT_TRUE(term.wait_for_text(kLegend)) << size;
    if (c.editing) {
      term.send("abc");
      ASSERT_TRUE(term.wait_until([&] { return term.cursor_visible(); })) << size;
    }
    term.resize(c.columns, c.rows);
    ASSERT_TRUE(term.wait_for_text("80x24")) << size << "\n" << term.screen_text();
    ASSERT_TRUE(term.wait_for_text(size + ".")) << size << "\n" << term.screen_text();
    term.send(kF1);
    term.send("q");
    term.pump(150, 100);
    term.send(kEsc);
    const auto status = term.wait_exit();
    ASSERT_TRUE(status) << size << ": Esc did not end the run";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << size << ": " << *status;
    EXPECT_TRUE(untouched()) << size << ": a held F1 wrote";
    EXPECT_TRUE(term.cursor_visible()) << size;
  }
}

// Every signal whose default action ends a process: the normal end (the closing picture, the
// terminal's modes and cursor back), then death by that signal for the parent to see.
TEST_F(TaglinerOwnership, EveryEndingSignalEndsTheRunThenKillsIt) {
  for (const testsupport::NamedSignal& c : testsupport::ending_signals()) {
    // A write past the file-size limit fails and is refused instead: tagliner ignores SIGXFSZ.
    if (c.signal == SIGXFSZ) continue;
    PtyTerminal term({TAGLINER_PATH, path_});
    ASSERT_TRUE(term.wait_for_text(kLegend)) << c.name;
    term.signal(c.signal);
    const auto status = term.wait_exit();
    ASSERT_TRUE(status) << c.name;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << c.name << ": " << *status;
    EXPECT_TRUE(testsupport::cooked(term.settings())) << c.name;
    EXPECT_TRUE(term.contains(kClosingText)) << c.name << "\n" << term.screen_text();
    EXPECT_TRUE(term.cursor_visible()) << c.name;
  }
}

// Keys from a pipe and a terminal that takes no more output (its reader stopped reading, or it
// was paused with Ctrl+S): a signal still ends the run.
TEST_F(TaglinerOwnership, ASignalEndsTheRunWhileOutputIsBlocked) {
  std::string keys;
  for (int i = 0; i < 15000; ++i) keys += kDown;
  for (const bool paused : {false, true}) {
    const char* how = paused ? "paused with Ctrl+S" : "reader stopped";
    SetUp();
    PtyTerminal term({TAGLINER_PATH, path_}, {.stdin_data = keys});
    if (paused) term.send("\x13");
    usleep(300'000);
    ASSERT_FALSE(term.ended()) << how << ": the keys ran out before the output blocked";
    term.signal(SIGTERM);
    const auto status = term.wait_exit_unread(kEndedWithinMs);
    ASSERT_TRUE(status) << how << ": still running " << kEndedWithinMs << " ms after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << how << ": " << *status;
  }
}

// A closed standard descriptor is filled before the file is opened: a closed input is the end
// of the keys (Esc), a closed output or error changes nothing.
TEST_F(TaglinerOwnership, ClosedStandardDescriptors) {
  for (const char* closing : {"<&-", ">&-", "2>&-", "<&- >&- 2>&-"}) {
    SetUp();
    const std::string command = std::string("exec \"$0\" \"$1\" ") + closing;
    PtyTerminal term({"/bin/sh", "-c", command, TAGLINER_PATH, path_});
    if (std::string(closing).find('<') == std::string::npos) {
      ASSERT_TRUE(term.wait_for_text(kLegend)) << closing;
      term.send(std::string(kF1) + kEsc);
    }
    const auto status = term.wait_exit();
    ASSERT_TRUE(status) << closing << ": still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << closing << ": " << *status;
    EXPECT_TRUE(term.contains(kClosingText)) << closing << "\n" << term.screen_text();
    EXPECT_TRUE(testsupport::cooked(term.settings())) << closing;
    EXPECT_EQ(file().substr(0, 100), std::string(100, 'x')) << closing << ": the file was read as keys";
  }
}

// A glyph typed as a UTF-8 character is stored where the field editor stores its code page 437
// code; where the code is one the field editor acts on (Backspace, Enter, Esc), it is refused,
// never taken as that key. Control keys typed as control bytes are unchanged.
TEST_F(TaglinerOwnership, SymbolsTypedAsUtf8AreCharacters) {
  struct Case {
    const char* typed;
    std::string title;
  };
  const Case cases[] = {
      {"x\xe2\x97\x98y", "Untitledxy"},         // inverse bullet, code 8: refused, not Backspace
      {"x\xe2\x99\xaay", "Untitledxy"},         // note, code 13: refused, not Enter
      {"x\xe2\x86\x90y", "Untitledxy"},         // left arrow, code 27: refused, not Esc
      {"x\xe2\x97\x8by", "Untitledx\ty"},       // circle, code 9: stored, not Tab
      {"x\xe2\x98\xbay", "Untitledx\x01y"},     // smiling face, code 1: stored
      {"\xe2\x97\x8by", "Untitled\ty"},         // on the form, the circle starts an edit
      {"x\x08y", "Untitledy"},                  // Backspace typed as a control byte
  };
  for (const Case& c : cases) {
    SetUp();
    const auto r = testsupport::run_piped({TAGLINER_PATH, path_},
                                          std::string(c.typed) + "\r" + kF1 + kEsc);
    ASSERT_FALSE(r.timed_out) << c.typed;
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << c.typed;
    const std::string bytes = file();
    ASSERT_EQ(bytes.size(), 100u + 129u) << c.typed;
    const std::string title = bytes.substr(101 + 7, 35);
    EXPECT_EQ(title.substr(0, c.title.size()), c.title) << c.typed;
    EXPECT_EQ(title.find_first_not_of(' ', c.title.size()), std::string::npos) << c.typed;
  }
}

// ---- job control from an interactive shell ----

TEST_F(TaglinerOwnership, StopAndForegroundFromAnInteractiveShell) {
  InteractiveShell shell(dir_.path());
  PtyTerminal& term = shell.term();
  ASSERT_TRUE(term.wait_for_text("$ ")) << term.screen_text();
  const std::string before = shell.stty();
  ASSERT_NE(before, "?");

  const pid_t pid = shell.start(TAGLINER_PATH, path_);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(term.wait_for_text(kLegend)) << term.screen_text();
  ASSERT_TRUE(term.wait_until([&] { return !term.cursor_visible(); }));
  term.send("ab");  // an edit in progress when the stop comes
  ASSERT_TRUE(term.wait_until([&] { return term.cursor_visible(); }));

  kill(pid, SIGTSTP);
  ASSERT_TRUE(wait_stopped(term, pid));
  ASSERT_TRUE(term.wait_for_text("Stopped")) << term.screen_text();
  EXPECT_EQ(shell.stty(), before) << "modes while stopped";
  EXPECT_TRUE(term.cursor_visible()) << "the shell's prompt has its cursor";

  ASSERT_TRUE(shell.clear());
  term.send("fg\r");
  // The whole form again, the edit in progress with the field editor's cursor.
  ASSERT_TRUE(term.wait_until([&] {
    return term.contains(kLegend) && term.contains("Record ID:") && term.contains("Untitledab") &&
           term.cursor_visible();
  })) << term.screen_text();
  // Raw mode again: Enter ends the edit, a function key's sequence is one key.
  term.send("\r");
  term.send(kDown);
  ASSERT_TRUE(term.wait_until([&] { return highlighted(term, kAuthorRow); })) << term.screen_text();
  term.send(kF1);
  ASSERT_TRUE(term.wait_until([&] { return file().size() == 100 + 129; }));
  term.send(kEsc);
  ASSERT_TRUE(term.wait_for_text(kClosingText));
  ASSERT_TRUE(term.wait_for_text("$ "));
  EXPECT_EQ(shell.stty(), before) << "modes after the end";
  EXPECT_NE(file().find("Untitledab"), std::string::npos);
}

// Continued in the background it leaves the terminal to the shell, and takes it when brought
// to the foreground.
TEST_F(TaglinerOwnership, ContinuedInTheBackgroundItWaitsForTheForeground) {
  InteractiveShell shell(dir_.path());
  PtyTerminal& term = shell.term();
  ASSERT_TRUE(term.wait_for_text("$ ")) << term.screen_text();
  const std::string before = shell.stty();
  const pid_t pid = shell.start(TAGLINER_PATH, path_);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(term.wait_for_text(kLegend)) << term.screen_text();

  kill(pid, SIGTSTP);
  ASSERT_TRUE(wait_stopped(term, pid));
  ASSERT_TRUE(shell.run("bg"));
  term.pump(400, 300);
  EXPECT_FALSE(testsupport::process_stopped(pid)) << "running in the background";
  EXPECT_EQ(shell.stty(), before) << "modes while it runs in the background";
  EXPECT_TRUE(term.cursor_visible());

  ASSERT_TRUE(shell.clear());
  term.send("fg\r");
  ASSERT_TRUE(term.wait_until([&] { return term.contains(kLegend) && highlighted(term, kTitleRow); }))
      << term.screen_text();
  term.send(kDown);
  ASSERT_TRUE(term.wait_until([&] { return highlighted(term, kAuthorRow); })) << term.screen_text();
  term.send(kEsc);
  ASSERT_TRUE(term.wait_for_text(kClosingText));
  ASSERT_TRUE(term.wait_for_text("$ "));
  EXPECT_EQ(shell.stty(), before);
}

}  // namespace
