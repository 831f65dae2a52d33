// Writes the system refuses, through the real program at a terminal: the file may not grow past
// a file-size limit (prlimit), or the file system is full (a small tmpfs filled up, in a mount
// namespace of its own). F1 rings the bell and leaves the file byte for byte as it was, the form
// goes on, and Esc ends the run normally with the terminal put back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace {

using testsupport::PtyTerminal;

constexpr const char* kF1 = "\x1bOP";
constexpr int kIdRow = 7;
constexpr int kValue = 14;

std::string art_bytes(std::size_t size) {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + i % 26);
  return bytes;
}

// Runs the tagliner in a new mount namespace (as root; otherwise in a user namespace too) on a
// copy of `source` in a 16 KiB tmpfs that a filler file has filled up. The file sits in one
// page with room for only part of a record: the append needs a page the file system no longer
// has. The file is copied back out to `after` when the run has ended.
std::vector<std::string> on_full_tmpfs(const testsupport::TempDir& dir, const std::string& source,
                                       const std::string& after) {
  const std::string script =
      "mount -t tmpfs -o size=16k tmpfs \"$0\" || exit 90\n"
      "cp \"$1\" \"$0/art.ans\" || exit 91\n"
      "cat /dev/zero > \"$0/fill\" 2>/dev/null\n"
      "[ \"$(df --output=avail \"$0\" | tail -n 1 | tr -d ' ')\" = 0 ] || exit 92\n"
      "cd \"$0\" && \"$2\" art.ans\n"
      "status=$?\n"
      "cp art.ans \"$3\" || exit 93\n"
      "exit $status\n";
  const std::string mount_point = dir.file("mnt");
  ::mkdir(mount_point.c_str(), 0755);
  return {UNSHARE_PATH, ::geteuid() == 0 ? "-m" : "-rm", "sh", "-c", script, mount_point, source,
          TAGLINER_PATH, after};
}

struct RefusedCase {
  const char* name;
  std::size_t size;  // the art file's size: it has no record, so F1 appends 129 bytes
  bool full_tmpfs;   // else a file-size limit `room` bytes above the size
  std::size_t room;
};

TEST(RefusedWrite, RingsTheBellLeavesTheFileAndTheTerminalInOrder) {
  const RefusedCase cases[] = {
      {"file-size limit, room for 50 bytes", 1000, false, 50},
      {"file-size limit, no room at all", 1000, false, 0},
      {"full file system, room for 60 bytes in the file's page", 4096 - 60, true, 0},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string path = dir.file("art.ans");
    const std::string after = dir.file("after.ans");
    const std::string content = art_bytes(c.size);
    testsupport::write_file(path, content);
    const std::string limit = "--fsize=" + std::to_string(c.size + c.room);
    const std::vector<std::string> argv =
        c.full_tmpfs ? on_full_tmpfs(dir, path, after)
                     : std::vector<std::string>{PRLIMIT_PATH, limit, TAGLINER_PATH, path};

    PtyTerminal term(argv);
    ASSERT_TRUE(term.wait_for_text("[ESC] Exit")) << term.screen_text();
    term.send(kF1);
    ASSERT_TRUE(term.wait_until([&] { return term.bell_count() == 1; })) << term.screen_text();
    term.pump(200, 50);
    EXPECT_EQ(term.row_text(kIdRow).substr(kValue, 5), "NONE ");
    term.send("\x1b");
    const auto status = term.wait_exit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    term.pump(200, 50);

    EXPECT_EQ(testsupport::read_file(c.full_tmpfs ? after : path), content);
    const termios settings = term.settings();
    EXPECT_TRUE((settings.c_lflag & ICANON) && (settings.c_lflag & ECHO)) << "raw mode left on";
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_TRUE(term.contains("a SAUCE and SYRUP record tagger")) << term.screen_text();
  }
}

// The measured case with keys on a pipe: the run ends normally, not by SIGXFSZ, and no part
// of a record is left behind.
TEST(RefusedWrite, FileSizeLimitWithKeysOnAPipe) {
  testsupport::TempDir dir;
  const std::string path = dir.file("f.ans");
  const std::string content = art_bytes(1000);
  testsupport::write_file(path, content);
  const testsupport::RunResult run =
      testsupport::run_piped({PRLIMIT_PATH, "--fsize=1050", TAGLINER_PATH, path}, "\x1bOP\x1b");
  ASSERT_FALSE(run.timed_out);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(testsupport::read_file(path), content);
}

}  // namespace
