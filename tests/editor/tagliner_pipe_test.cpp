// tagliner with its keys on a pipe: the same run as on a terminal, scripted, both with the
// screen on a pseudo-terminal and with no terminal at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "tests/support/pty_terminal.h"

namespace {

// "Title" typed on the form goes on the end of the title, Enter ends the edit, F1 (as an xterm
// sends it) writes a SAUCE record, Esc ends the run.
const std::string kScript = "Title\r\x1bOP\x1b";

std::string make_file(const testsupport::TempDir& dir, std::size_t size) {
  const std::string path = dir.file("art.ans");
  testsupport::write_file(path, std::string(size, 'x'));
  return path;
}

void expect_tagged(const std::string& bytes, std::size_t size) {
  ASSERT_EQ(bytes.size(), size + 129);
  EXPECT_EQ(bytes[size], '\x1a');
  const std::string record = bytes.substr(size + 1);
  EXPECT_EQ(record.substr(0, 7), "SAUCE00");
  const std::string title = record.substr(7, 35);
  EXPECT_NE(title.find("Title"), std::string::npos) << title;
}

TEST(TaglinerPipe, TagsAFileWithNoTerminalAtAll) {
  testsupport::TempDir dir;
  const std::string path = make_file(dir, 500);
  testsupport::RunResult r = testsupport::run_piped({TAGLINER_PATH, path}, kScript);
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.out, "") << "screen output never goes to standard output";
  expect_tagged(testsupport::read_file(path), 500);
}

TEST(TaglinerPipe, KeysFromAPipeWithTheScreenOnTheTerminal) {
  testsupport::TempDir dir;
  const std::string path = make_file(dir, 500);
  testsupport::PtyTerminal term({TAGLINER_PATH, path}, {.stdin_data = kScript});
  auto status = term.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  term.pump(200, 50);
  EXPECT_TRUE(term.contains("a SAUCE and SYRUP record tagger")) << term.screen_text();
  EXPECT_EQ(term.cursor(), std::make_pair(0, 23));
  expect_tagged(testsupport::read_file(path), 500);
}

TEST(TaglinerPipe, InputThatEndsCountsAsEscAsOftenAsNeeded) {
  testsupport::TempDir dir;
  // Ends inside an edit (Esc ends the edit and puts the title back, Esc leaves the form), then
  // after a write.
  const struct {
    const char* name;
    std::string keys;
    bool written;
  } cases[] = {
      {"nothing at all", "", false},
      {"in the middle of an edit", "abc", false},
      {"on the information page", "\x1bOR", false},
      {"after a write, in an edit", "\x1bOPxyz", true},
  };
  for (const auto& tc : cases) {
    const std::string path = make_file(dir, 300);
    testsupport::RunResult r = testsupport::run_piped({TAGLINER_PATH, path}, tc.keys);
    ASSERT_FALSE(r.timed_out) << tc.name;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << tc.name;
    const std::string bytes = testsupport::read_file(path);
    EXPECT_EQ(bytes.size(), tc.written ? 300u + 129u : 300u) << tc.name;
    if (tc.written) {
      EXPECT_EQ(bytes.substr(301 + 7, 35).find("xyz"), std::string::npos) << tc.name;
    }
  }
}

// Scripts end lines with LF or CR LF, and put an Esc that ends an edit right before F1.
TEST(TaglinerPipe, ScriptedLinesAndAnEscRightBeforeAKey) {
  const std::string clear_title(8, '\b');  // "Untitled" has 8 characters
  const struct {
    const char* name;
    std::string keys;
    std::string title;  // the title slot of the record written, blanks trimmed
  } cases[] = {
      {"LF ends the edit", clear_title + "New title\n\x1bOP\x1b", "New title"},
      {"CR LF is one Enter", clear_title + "New title\r\n\x1bOP\x1b", "New title"},
      {"CR ends the edit", clear_title + "New title\r\x1bOP\x1b", "New title"},
      {"Esc Esc O P undoes the edit and writes", "x\x1b\x1bOP\x1b", "Untitled"},
      {"typing appends to the title", "s\n\x1bOP\x1b", "Untitleds"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    testsupport::TempDir dir;
    const std::string path = make_file(dir, 300);
    const testsupport::RunResult r = testsupport::run_piped({TAGLINER_PATH, path}, tc.keys);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    const std::string bytes = testsupport::read_file(path);
    EXPECT_EQ(bytes.size(), 300u + 129u) << "no record written";
    if (bytes.size() != 300u + 129u) continue;
    std::string title = bytes.substr(301 + 7, 35);
    title.erase(title.find_last_not_of(' ') + 1);
    EXPECT_EQ(title, tc.title);
  }
}

// The example that the README and the manual give, run by the shell as written there, on a
// copy of the bundled sample: only the title slot changes.
TEST(TaglinerPipe, TheDocumentedScriptReplacesTheTitle) {
  testsupport::TempDir dir;
  const std::string path = dir.file("file.ans");
  const std::string original = testsupport::read_file(SAMPLE_PATH);
  testsupport::write_file(path, original);
  const testsupport::RunResult r = testsupport::run_piped(
      {"/bin/sh", "-c",
       "{ printf '\\b%.0s' $(seq 35); printf 'My new title\\n\\eOP\\e'; } | \"$0\" file.ans",
       TAGLINER_PATH},
      "", {}, 10000, dir.path());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err;
  std::string expected = original;
  expected.replace(original.size() - 128 + 7, 35, "My new title" + std::string(23, ' '));
  EXPECT_EQ(testsupport::read_file(path), expected);
}

TEST(TaglinerPipe, AClosedStandardInputIsAnInputThatHasEnded) {
  testsupport::TempDir dir;
  // Were the file opened on the free descriptor 0, its bytes would be read as keys: F1.
  const std::string path = dir.file("art.ans");
  testsupport::write_file(path, "\x1bOPabc");
  testsupport::RunResult r =
      testsupport::run_piped({"/bin/sh", "-c", "exec \"$0\" \"$1\" <&-", TAGLINER_PATH, path}, "");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err;
  EXPECT_EQ(testsupport::read_file(path), "\x1bOPabc");
}

}  // namespace
