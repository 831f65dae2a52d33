// The harness is what every end-to-end test reads the screen through, so its colour mapping
// and its answers to the program's queries are checked against known output first.
#include <gtest/gtest.h>

#include "tests/support/pty_terminal.h"

namespace testsupport {
namespace {

TEST(PtyTerminal, ReadsPcColoursAndAnswersCursorQueries) {
  // Red (ANSI 31) is PC colour 4, bright blue (ANSI 94) is PC 9, blue background (44) is PC 1.
  PtyTerminal t({"/bin/sh", "-c",
                 "stty raw -echo; printf '\\033[31;44mR\\033[94mB\\033[0m'; "
                 "printf '\\033[6n'; r=$(dd bs=1 count=6 2>/dev/null); stty sane; "
                 "printf '\\ngot:%s' \"${r#?}\"; exit 3"},
                {.columns = 40, .rows = 10, .preamble = "$ prompt\r\n"});
  ASSERT_TRUE(t.wait_for_text("RB")) << t.screen_text();
  ScreenCell r = t.cell(0, 1);
  EXPECT_EQ(r.ch, U'R');
  EXPECT_EQ(r.fg, 4);
  EXPECT_EQ(r.bg, 1);
  EXPECT_EQ(t.cell(1, 1).fg, 9);
  EXPECT_TRUE(t.cell(2, 1).fg_default);
  // The emulator's answer to the position query comes back as terminal input: exactly the
  // six bytes ESC [ 2 ; 3 R.
  auto status = t.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 3);
  EXPECT_EQ(t.row_text(0).substr(0, 8), "$ prompt");
  EXPECT_TRUE(t.contains("got:[2;3R")) << t.screen_text();
}

TEST(RunPiped, CollectsOutputAndStatus) {
  RunResult r = run_piped({"/bin/sh", "-c", "cat; echo err >&2; exit 4"}, "abc");
  EXPECT_EQ(r.out, "abc");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(WEXITSTATUS(r.status), 4);
}

}  // namespace
}  // namespace testsupport
