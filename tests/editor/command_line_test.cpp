// The real tagliner executable on the paths that fail to open: exact standard output, nothing
// on standard error, exit status 1, and no wait on a FIFO.
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "records_test_support.h"
#include "tests/support/pty_terminal.h"

namespace {

using records_test::ScratchDir;

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the program did not exit normally in time
};

// Generous: only there so a program that waits forever fails the test instead of hanging it.
constexpr int kRunTimeoutMs = 20000;

RunResult run_tagliner(const std::vector<std::string>& args, const ScratchDir& cwd) {
  std::vector<std::string> argv{TAGLINER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const testsupport::RunResult run = testsupport::run_piped(argv, "", {}, kRunTimeoutMs, cwd.path());
  const bool exited = !run.timed_out && WIFEXITED(run.status);
  return {run.out, run.err, exited ? WEXITSTATUS(run.status) : -1};
}

std::string failure_text(const std::string& name) {
  return "ERROR:  " + name +
         " not found.\n"
         "Usage:  TAGLINER <filename.ext>\n"
         "        You must supply a filename with correct extention to use TagLiner.\n";
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  std::string reported;  // the name the message carries
};

TEST(CommandLine, FailedOpenPrintsMessageAndUsageAndExitsWithOne) {
  ScratchDir dir;
  ::mkdir(dir.file("folder").c_str(), 0755);
  ASSERT_EQ(::mkfifo(dir.file("pipe.ans").c_str(), 0644), 0);
  records_test::write_bytes(dir.file("locked.ans"), records_test::filler(300));
  ::chmod(dir.file("locked.ans").c_str(), 0444);
  // The long name exists, but the run opens its cut form, which does not.
  records_test::write_bytes(dir.file("abcdefghijkl.text"), records_test::filler(300));
  records_test::write_bytes(dir.file("exists.ans"), records_test::filler(300));

  const FailureCase cases[] = {
      {"no argument", {}, ""},
      {"empty argument", {""}, ""},
      {"missing file", {"missing.ans"}, "missing.ans"},
      {"missing file in a folder", {"folder/missing.ans"}, "folder/missing.ans"},
      {"directory", {"folder"}, "folder"},
      {"directory with separator", {"folder/"}, "folder/"},
      {"final dot-dot", {"folder/.."}, "folder/../"},
      {"FIFO", {"pipe.ans"}, "pipe.ans"},
      {"character device", {"/dev/null"}, "/dev/null"},
      {"read-only file", {"locked.ans"}, "locked.ans"},
      {"leading blanks", {"   missing.ans"}, "missing.ans"},
      {"twelve.four name cut", {"abcdefghijkl.text"}, "abcdefgh.tex"},
      {"further arguments ignored", {"missing.ans", "exists.ans", "third"}, "missing.ans"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = run_tagliner(c.args, dir);
    EXPECT_EQ(run.out, failure_text(c.reported));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(CommandLine, FailedOpenLeavesTheFileAlone) {
  ScratchDir dir;
  const records_test::Bytes content = records_test::filler(500);
  records_test::write_bytes(dir.file("locked.ans"), content);
  ::chmod(dir.file("locked.ans").c_str(), 0444);
  EXPECT_EQ(run_tagliner({"locked.ans"}, dir).status, 1);
  EXPECT_EQ(records_test::read_bytes(dir.file("locked.ans")), content);
}

}  // namespace
