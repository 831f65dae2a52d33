// The field line editor, key by key: a handed-over first key, 255 as no key, a full field,
// Backspace, Esc bringing back the entry text, extended keys consumed whole, control codes
// stored as characters, and what it leaves on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/field_editor.h"
#include "tests/editor/form_test_support.h"

namespace {

using namespace form_test;
using editor::input;
using editor::kNoKey;

// 1-based screen position of the field; the cursor and cell checks below are computed from it.
constexpr int kColumn = 15;
constexpr int kRow = 12;

// entry is the text before editing, len the longest text allowed, flag the first key handed to
// input (kNoKey for none), keys the script played afterwards, want the text left at the end.
struct EditCase {
  const char* name;
  std::string entry;
  int len;
  std::uint8_t flag;
  std::vector<PcKey> keys;
  std::string want;
};

TEST(FieldEditor, KeysChangeTheTextAtItsEndOnly) {
  using namespace std::string_literals;
  // Worked cases: with len 4, "abcd" is already full, so 'x' and 'y' are refused. "abc" has room
  // for one, so only 'x' fits. A handed-over Tab (9) is stored, then a typed Tab adds another,
  // giving "ab\t\t". A handed-over Backspace on "a" empties the text, so input returns '\0'.
  const EditCase cases[] = {
      {"handed-over Enter ends at once", "abc", 35, 13, {}, "abc"},
      {"handed-over Backspace removes one and goes on", "abc", 35, 8, {kEnter}, "ab"},
      {"handed-over character is appended", "abc", 35, 'x', {key('y'), kEnter}, "abcxy"},
      {"full field drops characters", "abcd", 4, 'x', {key('y'), kEnter}, "abcd"},
      {"room for the last one only", "abc", 4, 'x', {key('y'), kEnter}, "abcx"},
      {"Backspace on an empty field", "", 8, 8, {kBackspace, key('q'), kEnter}, "q"},
      {"Esc restores after everything was removed", "abc", 35, 8,
       {kBackspace, kBackspace, kBackspace, key('z'), kEsc}, "abc"},
      {"handed-over Esc keeps the text", "abc", 35, 27, {}, "abc"},
      {"255 stands for no key and waits for one", "ab", 35, kNoKey, {key('c'), kEnter}, "abc"},
      {"255 typed during the edit is a character", "ab", 35, kNoKey, {key(255), kEnter}, "ab\xff"},
      {"extended keys are dropped with their scan code", "ab", 35, kNoKey,
       {kUp, kF1, kDown, ext(0), key('c'), kEnter}, "abc"},
      {"Tab is stored as a character", "ab", 35, 9, {kTab, kEnter}, "ab\t\t"},
      {"control codes are stored too", "", 35, 3, {key(1), kEnter}, "\x03\x01"},
      {"Backspace after a full field makes room again", "abcd", 4, 8, {key('z'), kEnter}, "abcz"},
      {"an emptied text returns zero", "a", 3, 8, {kEnter}, ""},
  };
  // Each case gets a fresh console and device, so counts of waits and cursor records start at
  // zero.
  for (const EditCase& tc : cases) {
    console::ConsoleState c;
    ScriptedDevice dev;
    for (PcKey k : tc.keys) dev.add(k);
    c.device = &dev;
    // 40 bytes hold the longest len used (35) plus its terminator.
    char buffer[40] = {};
    std::memcpy(buffer, tc.entry.c_str(), tc.entry.size() + 1);
    const char first = input(c, kColumn, kRow, 15, 7, tc.len, buffer, tc.flag);
    EXPECT_EQ(std::string(buffer), tc.want) << tc.name;
    EXPECT_EQ(first, tc.want.empty() ? '\0' : tc.want[0]) << tc.name;
    // The device answers Esc once the script is spent. An empty script, together with waits equal
    // to the script length, proves input asked for exactly the scripted keys and never for the
    // handed-over one.
    EXPECT_EQ(dev.keys_left(), 0u) << tc.name << ": every key of the script was taken";
    EXPECT_EQ(dev.waits, static_cast<int>(tc.keys.size())) << tc.name;
    EXPECT_EQ(c.screen.cursor_shape, platform::CursorShape::Hidden) << tc.name;
  }
}

// "abcdefgh" fills len 8, so the cursor waits at kColumn+8. A refused 'x' leaves it there, and
// after Backspace it moves to kColumn+7, one past the seven remaining characters.
TEST(FieldEditor, CursorStandsBehindTheTextAndStaysThereWhenTheFieldIsFull) {
  console::ConsoleState c;
  ScriptedDevice dev{key('x'), kBackspace, kEnter};
  c.device = &dev;
  char buffer[9] = "abcdefgh";
  input(c, kColumn, kRow, 15, 7, 8, buffer, kNoKey);
  ASSERT_EQ(dev.cursors.size(), 3u);
  // Waiting for 'x', after the refused 'x', after the Backspace.
  EXPECT_EQ(dev.cursors[0].column, kColumn + 8);
  EXPECT_EQ(dev.cursors[1].column, kColumn + 8);
  EXPECT_EQ(dev.cursors[2].column, kColumn + 7);
  for (const auto& cursor : dev.cursors) {
    EXPECT_EQ(cursor.row, kRow);
    EXPECT_EQ(cursor.shape, platform::CursorShape::Underline);
  }
}

// The row is first filled with 80 'X' in attribute 0x07. Editing "abcdef" down to "abc" leaves
// seven cells in edit colours 0x7F: the widest text, six characters, plus one blank behind it.
// Cells outside that range keep their 'X'.
TEST(FieldEditor, EditColoursKeepTheirWidestExtentUntilTheFormIsRedrawn) {
  console::ConsoleState c;
  console::textcolor(c, 7);
  console::gotoxy(c, 1, kRow);
  console::cprintf(c, std::string(80, 'X'));
  ScriptedDevice dev{kBackspace, kBackspace, kBackspace, kEnter};
  c.device = &dev;
  char buffer[36] = "abcdef";
  input(c, kColumn, kRow, 15, 7, 35, buffer, kNoKey);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(cells_text(c, kColumn, kRow, 7), "abc    ");
  for (int column = kColumn; column < kColumn + 7; ++column) {
    EXPECT_EQ(attr_at(c, column, kRow), 0x7F) << column;
  }
  // The cell behind the text and its blank was never written.
  EXPECT_EQ(cells_text(c, kColumn + 7, kRow, 1), "X");
  EXPECT_EQ(attr_at(c, kColumn + 7, kRow), 0x07);
  EXPECT_EQ(cells_text(c, kColumn - 1, kRow, 1), "X");
}

// No key is waited for (waits 0), yet the field is still drawn once in edit colours with one blank
// behind it.
TEST(FieldEditor, HandedOverEnterShowsTheFieldOnceInEditColours) {
  console::ConsoleState c;
  ScriptedDevice dev;
  c.device = &dev;
  char buffer[36] = "title";
  input(c, kColumn, kRow, 15, 7, 35, buffer, 13);
  EXPECT_EQ(dev.waits, 0);
  EXPECT_EQ(cells_text(c, kColumn, kRow, 6), "title ");
  EXPECT_EQ(attr_at(c, kColumn, kRow), 0x7F);
}

// Byte 9 goes to the cell as is and is shown through the code-page glyph, not expanded into
// spaces.
TEST(FieldEditor, TabIsShownAsItsGlyph) {
  console::ConsoleState c;
  ScriptedDevice dev{kTab, kEnter};
  c.device = &dev;
  char buffer[36] = "a";
  input(c, kColumn, kRow, 15, 7, 35, buffer, kNoKey);
  EXPECT_EQ(cells_text(c, kColumn, kRow, 3), "a\t ");
}

// apply_field_key is used without a console. A fourth character is refused with pos staying at 3,
// and five Backspaces on three characters stop at an empty text with pos 0.
TEST(FieldEditor, ApplyKeyAloneOnAFullAndAnEmptyText) {
  char text[4] = "abc";
  editor::FieldText field{text, 3, 3};
  editor::apply_field_key(field, 'd');
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(field.pos, 3);
  for (int i = 0; i < 5; ++i) editor::apply_field_key(field, 8);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(field.pos, 0);
}

}  // namespace
