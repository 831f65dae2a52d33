// The answer line editor of the real px-beep, typed at in a pseudo-terminal (xterm key
// sequences) and read back through libvterm: what each key sequence leaves on the screen,
// where the cursor stands, and how many bells rang.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/tone/px_beep_run.h"

namespace {

using px_beep_test::kProgram;
using px_beep_test::kPrompt;
using px_beep_test::trimmed;
using testsupport::PtyOptions;
using testsupport::PtyTerminal;

constexpr int kColumns = 80;
constexpr int kBottomRow = 24;  // 0-based: the legend's row

// xterm's sequences for the keys used here.
const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D",
                  kHome = "\x1b[H", kEnd = "\x1b[F", kIns = "\x1b[2~", kDel = "\x1b[3~",
                  kPgUp = "\x1b[5~", kPgDn = "\x1b[6~", kCtrlLeft = "\x1b[1;5D",
                  kCtrlRight = "\x1b[1;5C", kCtrlEnd = "\x1b[1;5F", kCtrlHome = "\x1b[1;5H",
                  kCtrlUp = "\x1b[1;5A", kCtrlDown = "\x1b[1;5B", kCtrlDel = "\x1b[3;5~",
                  kCtrlIns = "\x1b[2;5~", kAltLeft = "\x1b[1;3D", kShiftTab = "\x1b[Z",
                  kF1 = "\x1bOP", kF5 = "\x1b[15~", kF11 = "\x1b[23~", kF12 = "\x1b[24~",
                  kShiftF1 = "\x1b[1;2P", kAltA = "\x1b" "a", kBackspace = "\x7f",
                  kCtrlT = "\x14", kCtrlC = "\x03";
// A lone Esc is told from the start of a sequence only by the pause after it, so it goes out
// on its own and the test waits for its effect before typing on.
const std::string kLoneEsc = "\x1b";

std::string legend_80() {
  std::string row;
  for (int k = 1; k <= 10; ++k) {
    const std::string n = std::to_string(k);
    row += n + std::string(8 - n.size(), ' ');
  }
  return trimmed(row);
}

// px-beep below a shell line, waiting at its first prompt; remembers where the answer begins.
struct Prompt {
  PtyTerminal t{{kProgram}, PtyOptions{.preamble = "$ px-beep\r\n"}};
  int column = 0;  // 0-based cell of the answer's first character
  int row = 0;

  Prompt() {
    const bool shown = t.wait_until([&] { return t.contains(kPrompt) && t.cursor_visible(); });
    EXPECT_TRUE(shown) << t.screen_text();
    std::tie(column, row) = t.cursor();
  }
  bool legend_shown() const { return trimmed(t.row_text(kBottomRow)) == legend_80(); }
  // Ctrl+T as a marker: once the legend changes, every key typed before it has been handled
  // and every bell it rang has been written.
  bool settle() {
    const bool before = legend_shown();
    t.send(kCtrlT);
    const bool changed = t.wait_until([&] { return legend_shown() != before; });
    t.send(kCtrlT);
    return changed && t.wait_until([&] { return legend_shown() == before; });
  }
  std::string answer_row() const { return trimmed(t.row_text(row)); }
};

struct EditCase {
  const char* name;
  std::vector<std::string> typed;  // sent one after another; a lone Esc waits for its effect
  std::string answer;              // the answer's row after the prompt
  int cursor;                      // answer index of the cursor
  int bells;
};

TEST(LineEditorTerminal, KeySequencesLeaveAnswerCursorAndBells) {
  const std::vector<EditCase> cases = {
      {"typing", {"440"}, "440", 3, 0},
      {"replace", {"123", kHome, "9"}, "923", 1, 0},
      {"insert", {"123", kHome, kIns, "9"}, "9123", 1, 0},
      {"insert ends at Home", {"123", kIns, kHome, "9"}, "923", 1, 0},
      {"Backspace at the start", {"123", kHome, kBackspace}, "23", 0, 0},
      {"Backspace in the middle", {"123", kLeft, kBackspace}, "13", 1, 0},
      {"Del at the end", {"123", kDel}, "123", 3, 0},
      {"Del in the middle", {"123", kHome, kDel}, "23", 0, 0},
      {"Tab", {"12", "\t", "3"}, "12      3", 9, 0},
      {"word left", {"12 34 56", kCtrlLeft, kCtrlLeft, "x"}, "12 x4 56", 4, 0},
      {"word right", {"12 34 56", kHome, kCtrlRight, "x"}, "12 x4 56", 4, 0},
      {"Ctrl+End", {"123456", kHome, kRight, kRight, kCtrlEnd}, "12", 2, 0},
      {"Esc", {"123", kLoneEsc}, "", 0, 0},
      {"Ctrl+U", {"123", "\x15"}, "", 0, 0},
      {"Right at the end", {"12", kRight, kRight, "3"}, "12  3", 5, 0},
      {"Ctrl+J and Ctrl+Enter do nothing", {"12", "\n"}, "12", 2, 0},
      {"control characters show as glyphs", {"1\x01\x13"}, "1☺‼", 3, 0},
      {"function keys: no beep", {"12", kF1, kF5, kF11, kF12}, "12", 2, 0},
      {"beep keys",
       {"12", kUp, kDown, kPgUp, kPgDn, kCtrlHome, kShiftTab, kAltA, kShiftF1, "\x07", "\x0c",
        "\x1e", "\x1f", std::string(1, '\0')},
       "12", 2, 13},
      {"ignored keys: no beep", {"12", kCtrlUp, kCtrlDown, kCtrlDel, kCtrlIns, kAltLeft}, "12",
       2, 0},
  };
  for (const EditCase& c : cases) {
    Prompt p;
    for (const std::string& keys : c.typed) {
      if (keys != kLoneEsc) {
        p.t.send(keys);
        continue;
      }
      ASSERT_TRUE(p.settle()) << c.name;
      p.t.send(keys);
      EXPECT_TRUE(p.t.wait_until([&] { return p.answer_row() == kPrompt; })) << c.name;
    }
    ASSERT_TRUE(p.settle()) << c.name << "\n" << p.t.screen_text();
    EXPECT_EQ(p.answer_row(), trimmed(kPrompt + " " + c.answer)) << c.name;
    EXPECT_EQ(p.t.cursor(), (std::pair{p.column + c.cursor, p.row})) << c.name;
    EXPECT_EQ(p.t.bell_count(), c.bells) << c.name;
  }
}

TEST(LineEditorTerminal, TwoHundredFiftyFiveCharactersWrapAndTheNextOneBeeps) {
  Prompt p;
  std::string answer;
  for (int i = 0; i < 255; ++i) answer += static_cast<char>('0' + i % 10);
  p.t.send(answer);
  ASSERT_TRUE(p.settle()) << p.t.screen_text();
  EXPECT_EQ(p.t.bell_count(), 0);
  p.t.send("x");
  ASSERT_TRUE(p.settle());
  EXPECT_EQ(p.t.bell_count(), 1);
  // The answer goes on in column 1 of each next row.
  const std::size_t first = static_cast<std::size_t>(kColumns - p.column);
  EXPECT_EQ(p.answer_row(), kPrompt + " " + answer.substr(0, first));
  EXPECT_EQ(p.t.row_text(p.row + 1), answer.substr(first, kColumns));
  EXPECT_EQ(p.t.row_text(p.row + 2), answer.substr(first + kColumns, kColumns));
  const std::string last = answer.substr(first + 2 * kColumns);
  EXPECT_EQ(trimmed(p.t.row_text(p.row + 3)), last);
  EXPECT_EQ(p.t.cursor(), (std::pair{static_cast<int>(last.size()), p.row + 3}));
  // Deleting from the start pulls every row back by one; the cell freed at the end is blank.
  p.t.send(kHome + kDel);
  ASSERT_TRUE(p.settle());
  EXPECT_EQ(p.answer_row(), kPrompt + " " + answer.substr(1, first));
  EXPECT_EQ(trimmed(p.t.row_text(p.row + 3)), answer.substr(first + 2 * kColumns + 1));
}

TEST(LineEditorTerminal, EnterTakesTheWholeLineWhereverTheCursorIs) {
  Prompt p;
  p.t.send("30" + kHome + "\r");  // 30 is refused as a tone: the answer was read whole
  EXPECT_TRUE(p.t.wait_for_text("Invalid Tone")) << p.t.screen_text();
  EXPECT_EQ(p.answer_row(), kPrompt + " 30");
}

TEST(LineEditorTerminal, CursorIsAnUnderlineReplacingAndABlockInserting) {
  Prompt p;
  EXPECT_EQ(p.t.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  p.t.send("1" + kIns);
  ASSERT_TRUE(p.settle());
  EXPECT_EQ(p.t.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  p.t.send(kLeft);
  ASSERT_TRUE(p.settle());
  EXPECT_EQ(p.t.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_TRUE(p.t.cursor_visible());
  p.t.send("\r");
  ASSERT_TRUE(p.t.wait_for_text("Invalid Tone"));
  // At the next prompt the answer starts again in replace mode.
  ASSERT_TRUE(p.settle());
  EXPECT_EQ(p.t.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
}

TEST(LineEditorTerminal, CtrlTShowsAndHidesTheLegendAndItStaysFromPromptToPrompt) {
  Prompt p;
  p.t.send("44" + kCtrlT);
  ASSERT_TRUE(p.t.wait_until([&] { return p.legend_shown(); })) << p.t.screen_text();
  EXPECT_EQ(p.t.cursor(), (std::pair{p.column + 2, p.row})) << "the cursor stays at the answer";
  EXPECT_EQ(p.t.cell(0, kBottomRow).fg, 7);
  p.t.send("\r");  // 44 is played; the next prompt keeps the legend
  ASSERT_TRUE(p.t.wait_until([&] { return p.t.cursor().second == p.row + 1; }));
  EXPECT_TRUE(p.legend_shown());
  p.t.send("12" + kCtrlT);
  ASSERT_TRUE(p.t.wait_until([&] { return trimmed(p.t.row_text(kBottomRow)).empty(); }));
  EXPECT_EQ(p.t.cursor(), (std::pair{p.column + 2, p.row + 1}));
  EXPECT_EQ(p.t.bell_count(), 0);
}

TEST(LineEditorTerminal, BreakWithTheCursorInsideTheAnswerShowsBreakAfterIt) {
  Prompt p;
  p.t.send("44" + kHome + kIns + kCtrlC);
  ASSERT_TRUE(p.t.wait_for_text("Hit any key to return to system")) << p.t.screen_text();
  EXPECT_EQ(p.answer_row(), kPrompt + " 44*Break*");
  EXPECT_EQ(trimmed(p.t.row_text(p.row + 1)), "Hit any key to return to system");
  // Keys typed during the short pause before the key wait are emptied away with the rest of
  // the type-ahead, so the key is pressed until one is taken.
  std::optional<int> status;
  for (int i = 0; i < 50 && !status; ++i) {
    p.t.send("x");
    status = p.t.wait_exit(200);
  }
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(LineEditorTerminal, KeysTypedWhileATonePlaysWaitForTheNextPrompt) {
  Prompt p;
  // All at once: the third 440 waits until the first tone is all but over (one more may wait
  // behind a sounding one), and the 0 waits in the keyboard buffer meanwhile.
  p.t.send("440\r440\r440\r0\r");
  const auto status = p.t.wait_exit(15000);
  ASSERT_TRUE(status.has_value()) << p.t.screen_text();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  p.t.pump();
  EXPECT_EQ(p.answer_row(), kPrompt + " 440");
  EXPECT_EQ(trimmed(p.t.row_text(p.row + 1)), kPrompt + " 440");
  EXPECT_EQ(trimmed(p.t.row_text(p.row + 2)), kPrompt + " 440");
  EXPECT_EQ(trimmed(p.t.row_text(p.row + 3)), kPrompt + " 0");
}

}  // namespace
