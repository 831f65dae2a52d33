// The real tagliner executable and the name it is given: the file named and no other is
// opened, exactly as given; on the paths that fail to open, exact standard output with the
// name shown safely, nothing on standard error, exit status 1, and no wait on a FIFO.
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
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
  // Files a cut or trimmed form of the names below would reach; none of them may be opened.
  for (const char* twin : {"exists.ans", "blank.ans", "artwork1.ans", "abcdefgh.tex", "x.ans",
                           "missing.ans"}) {
    records_test::write_bytes(dir.file(twin), records_test::filler(300));
  }

  const FailureCase cases[] = {
      {"no argument", {}, ""},
      {"empty argument", {""}, ""},
      {"missing file", {"nothere.ans"}, "nothere.ans"},
      {"missing file in a folder", {"folder/missing.ans"}, "folder/missing.ans"},
      {"directory", {"folder"}, "folder"},
      {"directory with separator", {"folder/"}, "folder/"},
      {"final dot-dot", {"folder/.."}, "folder/.."},
      {"FIFO", {"pipe.ans"}, "pipe.ans"},
      {"character device", {"/dev/null"}, "/dev/null"},
      {"read-only file", {"locked.ans"}, "locked.ans"},
      {"leading blanks are part of the name", {"   blank.ans"}, "   blank.ans"},
      {"trailing blank is part of the name", {"blank.ans "}, "blank.ans "},
      {"long name whose 8.3 form exists", {"artwork100.ans"}, "artwork100.ans"},
      {"twelve.four name whose cut form exists", {"abcdefghijkl.text"}, "abcdefghijkl.text"},
      {"backslash is a name character, shown doubled", {"folder\\x.ans"}, "folder\\\\x.ans"},
      {"terminal controls shown as escapes", {"\x1b]0;PWNED\a\x1b[2J\x1b[31m/x.ans"},
       "\\e]0;PWNED\\x07\\e[2J\\e[31m/x.ans"},
      {"tab, line feed, carriage return and DEL", {"a\tb\nc\rd\x7f.ans"},
       "a\\x09b\\x0ac\\x0dd\\x7f.ans"},
      {"C1 control as UTF-8", {"c1\xc2\x9b.ans"}, "c1\\xc2\\x9b.ans"},
      {"bytes that are not UTF-8", {"bad\xff\x9b.ans"}, "bad\\xff\\x9b.ans"},
      {"overlong and surrogate forms", {"o\xc0\xaf\xed\xa0\x80.ans"},
       "o\\xc0\\xaf\\xed\\xa0\\x80.ans"},
      {"UTF-8 cut short at the end", {"cut\xe2\x82"}, "cut\\xe2\\x82"},
      {"printable UTF-8 as it is", {"caf\xc3\xa9 \xe2\x99\xaa.ans"}, "caf\xc3\xa9 \xe2\x99\xaa.ans"},
      {"further arguments ignored", {"nothere.ans", "exists.ans", "third"}, "nothere.ans"},
  };
  const std::string twin_bytes = testsupport::read_file(dir.file("x.ans"));
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = run_tagliner(c.args, dir);
    EXPECT_EQ(run.out, failure_text(c.reported));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
  for (const char* twin : {"exists.ans", "blank.ans", "artwork1.ans", "abcdefgh.tex", "x.ans",
                           "missing.ans"}) {
    EXPECT_EQ(testsupport::read_file(dir.file(twin)), twin_bytes) << twin;
  }
}

// Each name opens exactly that file: the record lands there and nowhere else, whichever
// shorter, trimmed or split forms of the name also exist.
TEST(CommandLine, TheFileNamedIsTheFileTagged) {
  struct NameCase {
    const char* name;
    std::string path;  // as given on the command line, relative to the scratch folder
  };
  const NameCase cases[] = {
      {"a name whose 8.3 form is another file", "artwork10.ans"},
      {"the shorter twin itself", "artwork1.ans"},
      {"long name with an 8.3 twin", "verylongname.ans"},
      {"four-letter extension", "art.ansi"},
      {"leading blank", " sp.ans"},
      {"trailing blank", "sp.ans "},
      {"long name with no twin", "a-name-far-longer-than-eight-characters.ans"},
      {"name of 200 characters", std::string(196, 'n') + ".ans"},
      {"path longer than 80 characters", std::string(70, 'd') + "/" + std::string(20, 'f') + ".ans"},
      {"backslash in the name", "back\\slash.ans"},
      {"dots inside the name", "v1.2.final.ans"},
      {"no extension", "noext"},
      {"dot and dot-dot on the way", "./sub/../art.ans"},
      {"control bytes in the name", "ctl\x01\x1b.ans"},
  };
  const char* twins[] = {"artwork1.ans", "artwork10.ans", "verylong.ans", "verylongname.ans",
                         "art.ans", "art.ansi", "sp.ans", " sp.ans", "sp.ans ", "slash.ans",
                         "v1.ans", "noext", "art.ans"};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ::mkdir(dir.file("sub").c_str(), 0755);
    ::mkdir(dir.file(std::string(70, 'd')).c_str(), 0755);
    const records_test::Bytes content = records_test::filler(300);
    std::vector<std::string> others;
    for (const char* twin : twins) {
      if (twin == c.path) continue;
      records_test::write_bytes(dir.file(twin), content);
      others.push_back(twin);
    }
    records_test::write_bytes(dir.file(c.path), content);

    const testsupport::RunResult run =
        testsupport::run_piped({TAGLINER_PATH, c.path}, "\x1bOP\x1b", {}, kRunTimeoutMs, dir.path());
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
    const records_test::Bytes tagged = records_test::read_bytes(dir.file(c.path));
    ASSERT_EQ(tagged.size(), content.size() + 129);
    EXPECT_EQ(records_test::Bytes(tagged.begin(), tagged.begin() + 300), content);
    for (const std::string& other : others) {
      if (std::filesystem::equivalent(dir.file(other), dir.file(c.path))) continue;
      EXPECT_EQ(records_test::read_bytes(dir.file(other)), content) << other;
    }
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
