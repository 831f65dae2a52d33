// The real px-beep with its standard input and output redirected to pipes: exact bytes out,
// exit status, for the help, the banner, a table of answers and every end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/tone/px_beep_run.h"

namespace {

using testsupport::run_piped;
using testsupport::RunResult;

using px_beep_test::kProgram;

// Every run starts with these bytes, help or not. Lines end in CR LF although the output is a
// pipe.
const std::string kOpening = " \r\nhF\xC2\xB7QuB\xC2\xB7oRB\r\n\r\n";
// Follows the opening directly for a lone /?, with no banner and no prompt after it.
const std::string kHelp =
    "PX-BEEP is a program intended to quickly produce tones.  When prompted, you\r\n"
    "may enter any tone you want PX-BEEP to play within the range of 36hz-3000hz.\r\n"
    "This will play the tone for exacly one second (18.2 system clock ticks).\r\n";
const std::string kBanner =
    "Harbor Finch's Swift Pitch Tone Generator\r\n"
    "NOTE: This uses the internal speaker as an output, not a soundcard.\r\n"
    "use 'px-beep /?' for info\r\n"
    "\r\n";
// The prompt plus the blank before the echo. Answers read from a pipe are still echoed after it.
const std::string kPrompt = px_beep_test::kPrompt + " ";
// Its leading CR LF puts the report on a fresh line, after a bare prompt or a partial answer such
// as "44". Such runs exit with status 1.
const std::string kEndOfInput =
    "\r\nInput past end of file in module PX-BEEP  at address 0D3C:00A7\r\n";

RunResult run(std::vector<std::string> args, std::string_view input) {
  // The program path goes first, as argv[0], ahead of the test's arguments.
  args.insert(args.begin(), kProgram);
  return run_piped(args, input);
}

// -1 covers a run killed by a signal, so it never matches an expected code.
int exit_status(const RunResult& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

TEST(PxBeepTranscript, TwoAnswersGiveExactlyTheBannerAndTwoPrompts) {
  const RunResult r = run({}, "440\n0\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kOpening + kBanner + kPrompt + "440\r\n" + kPrompt + "0\r\n");
  EXPECT_EQ(exit_status(r), 0);
  EXPECT_EQ(r.err, "");
}

TEST(PxBeepTranscript, HelpOnlyForSlashQuestionMarkAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool help;
  };
  // A lone /? gives the help even after leading blanks or an empty argument. A trailing blank,
  // another character, a tab or a second argument give the banner and a prompt instead.
  const Case cases[] = {
      {"/?", {"/?"}, true},
      {"leading blanks", {"   /?"}, true},
      {"an empty argument before it", {"", "/?"}, true},
      {"a second argument", {"/?", "x"}, false},
      {"a trailing blank", {"/? "}, false},
      {"another character", {"/?x"}, false},
      {"a leading tab", {"\t/?"}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args, "0\n");
    const std::string expected =
        kOpening + (c.help ? kHelp : kBanner + kPrompt + "0\r\n");
    EXPECT_EQ(r.out, expected) << c.name;
    EXPECT_EQ(exit_status(r), 0) << c.name;
  }
}

TEST(PxBeepTranscript, AnswersAndWhatEachGives) {
  struct Case {
    const char* input;
    std::string after_banner;  // everything after the banner
  };
  const std::string p = kPrompt;
  const std::string quit = p + "0\r\n";
  const std::string invalid = "Invalid Tone\r\n";
  const std::string redo = "\r\nRedo from start\r\n";
  // A blank, "-", an empty line or a value rounding to 0 ends the run. A value of 36 or below
  // after rounding half to even, or any negative value including &HFFFF, gives Invalid Tone.
  // Values past 32767 overflow and type suffixes mismatch, both followed by Redo from start; text
  // or extra items give Redo alone. Backspace edits the echo, ESC drops what came before it, and
  // LF, CR LF or CR each end a line.
  const Case cases[] = {
      {"0\n", quit},
      {"\n", p + "\r\n"},
      {"   \n", p + "   \r\n"},
      {"-\n", p + "-\r\n"},
      {"0.5\n", p + "0.5\r\n"},
      {"36\n0\n", p + "36\r\n" + invalid + quit},
      {"-5\n0\n", p + "-5\r\n" + invalid + quit},
      {"36.5\n0\n", p + "36.5\r\n" + invalid + quit},  // rounds to the even 36
      {"-32768\n0\n", p + "-32768\r\n" + invalid + quit},
      {"&HFFFF\n0\n", p + "&HFFFF\r\n" + invalid + quit},
      {"37\n0\n", p + "37\r\n" + quit},
      {"37.5\n0\n", p + "37.5\r\n" + quit},
      {"5000\n0\n", p + "5000\r\n" + quit},
      {"32767\n0\n", p + "32767\r\n" + quit},
      {"&H1B8\n0\n", p + "&H1B8\r\n" + quit},
      {"4 40\n0\n", p + "4 40\r\n" + quit},
      {"32768\n0\n", p + "32768\r\n\r\nOverflow" + redo + quit},
      {"32767.5\n0\n", p + "32767.5\r\n\r\nOverflow" + redo + quit},
      {"1E6\n0\n", p + "1E6\r\n\r\nOverflow" + redo + quit},
      {"40000%\n0\n", p + "40000%\r\n\r\nType mismatch" + redo + quit},
      {"440.0&\n0\n", p + "440.0&\r\n\r\nType mismatch" + redo + quit},
      {"abc\n0\n", p + "abc\r\n" + redo + quit},
      {"440,5\n0\n", p + "440,5\r\n" + redo + quit},
      {"440 x\n0\n", p + "440 x\r\n" + redo + quit},
      {"44\b5\n0\n", p + "45\r\n" + quit},
      {"123\x1b" "0\n", p + "0\r\n"},
      {"440\r\n0\r\n", p + "440\r\n" + quit},
      {"440\r0\r", p + "440\r\n" + quit},
      {"\xc2\xb7\n0\n", p + "\xc2\xb7\r\n" + redo + quit},
  };
  for (const Case& c : cases) {
    const RunResult r = run({}, c.input);
    EXPECT_EQ(r.out, kOpening + kBanner + c.after_banner) << "input: " << c.input;
    EXPECT_EQ(exit_status(r), 0) << "input: " << c.input;
  }
}

TEST(PxBeepTranscript, EndOfInputIsReportedAndCutsTheToneOffAtOnce) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const RunResult cut = run({}, "440\n");
  const auto cut_took = Clock::now() - t0;
  // The second prompt is reached while the first tone plays, and the end of input met there is
  // reported at once.
  EXPECT_EQ(cut.out, kOpening + kBanner + kPrompt + "440\r\n" + kPrompt + kEndOfInput);
  EXPECT_EQ(exit_status(cut), 1) << "a reported error is no success";

  // A third tone has to wait until the first is all but over (about a second): the cut run
  // must end sooner than that, whatever the machine's speed.
  const auto t1 = Clock::now();
  const RunResult waited = run({}, "440\n440\n440\n0\n");
  const auto wait_took = Clock::now() - t1;
  EXPECT_EQ(exit_status(waited), 0);
  EXPECT_LT(cut_took, wait_took);
}

TEST(PxBeepTranscript, EndOfInputInTheMiddleOfAnAnswer) {
  const RunResult r = run({}, "44");
  // The partial answer stays echoed, and the report follows it on its own line.
  EXPECT_EQ(r.out, kOpening + kBanner + kPrompt + "44" + kEndOfInput);
  EXPECT_EQ(exit_status(r), 1);
}

TEST(PxBeepTranscript, BreakWithRedirectedOutputEndsAtOnceWithoutAKeyWait) {
  // 0x03 is Ctrl-C. *Break* follows the echoed digits with no line end, and the "0" after it never
  // shows.
  const RunResult r = run({}, "44\x03" "0\n");
  EXPECT_EQ(r.out, kOpening + kBanner + kPrompt + "44*Break*");
  EXPECT_EQ(exit_status(r), 0);
}

TEST(PxBeepTranscript, EmptyInputEndsAtTheFirstPrompt) {
  const RunResult r = run({}, "");
  EXPECT_EQ(r.out, kOpening + kBanner + kPrompt + kEndOfInput);
  EXPECT_EQ(exit_status(r), 1);
}

TEST(PxBeepTranscript, AClosedOutputEndsTheRunAsABrokenPipe) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child reads the pipe `in` as stdin and writes to `out`. Exit status 127 reports a failed
  // exec.
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Once the parent also drops out[0], no reader is left, so a later write by the program raises
  // SIGPIPE.
  close(in[0]);
  close(out[0]);  // nobody reads the output
  close(out[1]);
  // More answers than the run should take; the input stays open, so only the closed output
  // can end it.
  const std::string answers = "440\n440\n";
  ASSERT_EQ(write(in[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(in[1]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}

TEST(PxBeepFile, EndsWithItsSauceRecord) {
  // The file must end in a 0x1A end-of-file byte and a blank-padded 128-byte SAUCE record. put
  // writes at an offset in the record, one further in the string because of that byte.
  std::string expected(129, ' ');
  expected[0] = 0x1A;
  const auto put = [&expected](std::size_t at, std::string_view text) {
    expected.replace(1 + at, text.size(), text);
  };
  // The offsets follow the SAUCE layout: ID and version at 0, title 7, author 42, group 62, date
  // 82, file size 90, data and file type 94 and 95, then zeroed numeric fields.
  put(0, "SAUCE00");
  put(7, "Beep Smith");
  put(42, "Harbor Finch");
  put(62, "Dune Collective");
  put(82, "19960314");
  put(90, std::string("\xBE\x76\x00\x00", 4));  // 30398, little-endian
  put(94, "\x01\x01");
  put(96, std::string(11, '\0'));
  const std::string file = testsupport::read_file(kProgram);
  ASSERT_GT(file.size(), 129u);
  EXPECT_EQ(file.substr(file.size() - 129), expected);
  EXPECT_EQ(file.substr(0, 4), "\x7f" "ELF");
}

}  // namespace
