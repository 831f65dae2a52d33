// The real tagliner executable on the paths that fail to open: exact standard output, nothing
// on standard error, exit status 1, and no wait on a FIFO.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "records_test_support.h"

namespace {

using records_test::ScratchDir;

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the program did not exit normally in time
};

// Generous: only there so a program that waits forever fails the test instead of hanging it.
constexpr auto kRunTimeout = std::chrono::seconds(20);

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

RunResult run_tagliner(const std::vector<std::string>& args, const ScratchDir& cwd) {
  RunResult result;
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) return result;
  const std::string err_path = cwd.file(".stderr");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null_in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null_in, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err, 2);
    ::close(out_pipe[0]);
    if (::chdir(cwd.path().c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(TAGLINER_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TAGLINER_PATH, argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  bool timed_out = false;
  pollfd wait_out{out_pipe[0], POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    if (::poll(&wait_out, 1, static_cast<int>(left.count())) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(out_pipe[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!timed_out && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  const int err = ::open(err_path.c_str(), O_RDONLY);
  if (err >= 0) {
    result.err = read_all(err);
    ::close(err);
  }
  return result;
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
