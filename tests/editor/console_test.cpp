// The console operations over a cell screen: the write rules for text, the cursor, colours,
// whole-screen images, and getch with its two codes for an extended key.
#include <gtest/gtest.h>

#include "editor/console/console.h"
#include "tests/editor/form_test_support.h"

namespace {

using namespace console;
using form_test::attr_at;
using form_test::cells_text;
using form_test::ScriptedDevice;

// The cursor, 1-based like the positions gotoxy takes.
int cursor_column(const ConsoleState& c) { return c.screen.cursor_column + 1; }
int cursor_row(const ConsoleState& c) { return c.screen.cursor_row + 1; }

// One cprintf case: end_column and end_row give the 1-based cursor afterwards, and bells counts
// the bells left waiting in pending_bells instead of being drawn.
struct WriteCase {
  const char* name;
  int column, row;  // where writing starts, 1-based
  std::string text;
  int end_column, end_row;
  std::string shown;  // what the row holds from the start column afterwards
  int bells;
};

TEST(ConsoleWrite, ControlBytesAndPlainText) {
  using namespace std::string_literals;
  // Backspace and carriage return move the cursor without erasing, so the next byte overwrites.
  // For example, "ab\rZ" written from column 1 leaves "Zb" with the cursor in column 2.
  const WriteCase cases[] = {
      {"plain text moves right", 5, 3, "abc", 8, 3, "abc", 0},
      {"bell rings and is not shown", 5, 3, "a\ab", 7, 3, "ab", 1},
      {"backspace moves left so the next byte overwrites", 5, 3, "ab\bc", 7, 3, "ac", 0},
      {"backspace stops at column 1", 1, 3, "\b\bx", 2, 3, "x", 0},
      {"carriage return goes to column 1", 1, 3, "ab\rZ", 2, 3, "Zb", 0},
      {"line feed keeps the column", 5, 3, "ab\n", 7, 4, "ab", 0},
      {"tab is shown as its glyph", 5, 3, "\tx", 7, 3, "\tx", 0},
      {"nul and 255 are shown too", 5, 3, "\0\xff"s, 7, 3, "\0\xff"s, 0},
  };
  for (const WriteCase& tc : cases) {
    ConsoleState c;
    // Foreground 14 on background 1 gives the attribute 0x1E. It is checked below at the start
    // column, showing that written cells take the current colours.
    textcolor(c, 14);
    textbackground(c, 1);
    gotoxy(c, tc.column, tc.row);
    cprintf(c, tc.text);
    EXPECT_EQ(cursor_column(c), tc.end_column) << tc.name;
    EXPECT_EQ(cursor_row(c), tc.end_row) << tc.name;
    EXPECT_EQ(cells_text(c, tc.column, tc.row, static_cast<int>(tc.shown.size())), tc.shown)
        << tc.name;
    EXPECT_EQ(attr_at(c, tc.column, tc.row), 0x1E) << tc.name;
    EXPECT_EQ(c.pending_bells, tc.bells) << tc.name;
  }
}

TEST(ConsoleWrite, WrapsPastColumn80AndScrollsBelowRow25) {
  ConsoleState c;
  gotoxy(c, 1, 1);
  cprintf(c, "top");
  gotoxy(c, 79, 24);
  textcolor(c, 15);
  textbackground(c, 7);
  cprintf(c, "ABC");
  // C wrapped to the start of row 25.
  EXPECT_EQ(cells_text(c, 79, 24, 2), "AB");
  EXPECT_EQ(cells_text(c, 1, 25, 1), "C");
  EXPECT_EQ(cursor_column(c), 2);
  EXPECT_EQ(cursor_row(c), 25);

  // A line feed on the last row moves everything up; the new bottom row is blank in the
  // current colours.
  cprintf(c, "\n");
  EXPECT_EQ(cells_text(c, 1, 24, 1), "C");
  EXPECT_EQ(cells_text(c, 79, 23, 2), "AB");
  EXPECT_EQ(cells_text(c, 1, 25, 80), std::string(80, ' '));
  // 0x7F is foreground 15 on background 7, the colours set before the scroll.
  EXPECT_EQ(attr_at(c, 40, 25), 0x7F);
  // Row 1's text has scrolled off the top.
  EXPECT_NE(cells_text(c, 1, 1, 3), "top");
  // A line feed keeps the column, so the cursor stays at column 2.
  EXPECT_EQ(cursor_column(c), 2);
  EXPECT_EQ(cursor_row(c), 25);

  // Writing the very last cell scrolls at once: the cursor stands at column 1 of row 25.
  gotoxy(c, 80, 25);
  cprintf(c, "Z");
  // Z was written at row 25 and then moved up to row 24 by the scroll its own write caused.
  EXPECT_EQ(cells_text(c, 80, 24, 1), "Z");
  EXPECT_EQ(cursor_column(c), 1);
  EXPECT_EQ(cursor_row(c), 25);
}

TEST(ConsoleCursor, GotoxyIgnoresPositionsOffTheScreen) {
  const struct {
    int column, row;
  } off_screen[] = {{0, 1}, {1, 0}, {81, 1}, {1, 26}, {-3, 5}, {80, 26}};
  for (auto pos : off_screen) {
    ConsoleState c;
    gotoxy(c, 10, 12);
    gotoxy(c, pos.column, pos.row);
    EXPECT_EQ(cursor_column(c), 10) << pos.column << "," << pos.row;
    EXPECT_EQ(cursor_row(c), 12) << pos.column << "," << pos.row;
  }
  ConsoleState c;
  gotoxy(c, 80, 25);
  EXPECT_EQ(cursor_column(c), 80);
  EXPECT_EQ(cursor_row(c), 25);
}

TEST(ConsoleCursor, ShapeFollowsSetcursortype) {
  ConsoleState c;
  _setcursortype(c, kNormalCursor);
  EXPECT_EQ(c.screen.cursor_shape, platform::CursorShape::Underline);
  _setcursortype(c, kNoCursor);
  EXPECT_EQ(c.screen.cursor_shape, platform::CursorShape::Hidden);
}

TEST(ConsoleColours, EachCallKeepsTheOtherHalf) {
  ConsoleState c;
  textcolor(c, 15);
  textbackground(c, 7);
  // The attribute is background times 16 plus foreground: 7 and 15 give 0x7F, then foreground 8
  // gives 0x78, and background 0 gives 0x08.
  EXPECT_EQ(current_attribute(c), 0x7F);
  textcolor(c, 8);
  EXPECT_EQ(current_attribute(c), 0x78);
  textbackground(c, 0);
  EXPECT_EQ(current_attribute(c), 0x08);
}

TEST(ConsoleScreen, PuttextReplacesEveryCellAndKeepsCursorAndColours) {
  ConsoleState c;
  ScreenImage image;
  // Each cell takes two bytes, glyph then attribute, row by row. Letters cycle through A to Z and
  // attributes through 0 to 127, so a shifted or swapped cell shows up.
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
    image[i + 1] = static_cast<std::uint8_t>((i / 2) % 128);
  }
  gotoxy(c, 7, 9);
  textcolor(c, 3);
  ASSERT_TRUE(puttext(c, 1, 1, 80, 25, image.data()));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // This is the index of the glyph byte for a 1-based cell; for example, cell (2, 1) is at
      // index 2.
      const std::size_t at = static_cast<std::size_t>(2 * (80 * (row - 1) + column - 1));
      ASSERT_EQ(c.screen.at(column - 1, row - 1).ch, image[at]) << column << "," << row;
      ASSERT_EQ(c.screen.at(column - 1, row - 1).attr, image[at + 1]) << column << "," << row;
    }
  }
  EXPECT_EQ(cursor_column(c), 7);
  EXPECT_EQ(cursor_row(c), 9);
  EXPECT_EQ(current_attribute(c), 0x03);
  // A rectangle that reaches column 81 is refused.
  EXPECT_FALSE(puttext(c, 1, 1, 81, 25, image.data()));
}

TEST(ConsoleScreen, ClrscrBlanksInCurrentColoursAndHomesTheCursor) {
  ConsoleState c;
  cprintf(c, "text");
  gotoxy(c, 30, 20);
  textcolor(c, 15);
  textbackground(c, 1);
  clrscr(c);
  EXPECT_EQ(cells_text(c, 1, 1, 4), "    ");
  EXPECT_EQ(attr_at(c, 1, 1), 0x1F);
  EXPECT_EQ(attr_at(c, 80, 25), 0x1F);
  EXPECT_EQ(cursor_column(c), 1);
  EXPECT_EQ(cursor_row(c), 1);
}

TEST(ConsoleKeys, ExtendedKeyGivesZeroThenItsScanCode) {
  ConsoleState c;
  // Keys are given as a character and a scan code. F1 comes back from getch as 0, and the 59
  // arrives on the next call.
  ScriptedDevice dev{{'a', 30}, form_test::kF1, form_test::kEsc};
  c.device = &dev;
  EXPECT_EQ(getch(c), 'a');
  EXPECT_EQ(getch(c), 0);
  EXPECT_EQ(getch(c), 59);
  EXPECT_EQ(getch(c), 27);
  // The scan code was owed, not waited for: three waits, three frames.
  EXPECT_EQ(dev.waits, 3);
  EXPECT_EQ(dev.frames, 3);
}

TEST(ConsoleKeys, ACharacterWithoutACodePage437ByteArrivesAsAnExtendedKey) {
  ConsoleState c;
  ScriptedDevice dev{{0, 0}};
  c.device = &dev;
  // The key {0, 0} looks like an extended key, so getch returns 0 twice, and the second 0 is owed
  // without another wait.
  EXPECT_EQ(getch(c), 0);
  EXPECT_EQ(getch(c), 0);
  EXPECT_EQ(dev.waits, 1);
}

TEST(ConsoleKeys, OutputIsBatchedIntoOneFrameBeforeEachWait) {
  ConsoleState c;
  ScriptedDevice dev{{'x', 45}};
  c.device = &dev;
  cprintf(c, "lots of text\a\a");
  clrscr(c);
  // Nothing reaches the device until getch waits. Then one frame carries all the drawing, and both
  // bells go with it, emptying pending_bells.
  EXPECT_EQ(dev.frames, 0);
  getch(c);
  EXPECT_EQ(dev.frames, 1);
  EXPECT_EQ(dev.bells, 2);
  EXPECT_EQ(c.pending_bells, 0);
  cprintf(c, "\a");
  // flush sends a frame without waiting for a key.
  flush(c);
  EXPECT_EQ(dev.frames, 2);
  EXPECT_EQ(dev.bells, 3);
}

TEST(ConsoleKeys, WithoutADeviceEveryKeyIsEsc) {
  ConsoleState c;
  // With no device, getch returns 27 at once on every call.
  EXPECT_EQ(getch(c), 27);
  EXPECT_EQ(getch(c), 27);
}

}  // namespace
