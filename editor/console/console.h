// The editor's text console: an 80x25 screen of PC cells with a cursor and current colours,
// and the keyboard, through the operations the editor is written against (puttext, gotoxy,
// textcolor, textbackground, cprintf, _setcursortype, clrscr, getch).
//
// Nothing here touches a terminal: the cells live in a CellScreen, and a ConsoleDevice shows
// them and supplies keys. Output is batched: the frame goes out in one piece just before
// getch waits for a key (and on flush), never cell by cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/console/console_device.h"
#include "platform/cell_screen.h"

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
// A screen image: the 2000 cells row by row, each its code page 437 character byte, then its
// attribute byte (background * 16 + foreground).
inline constexpr std::size_t kImageBytes = 2 * kColumns * kRows;
using ScreenImage = std::array<std::uint8_t, kImageBytes>;

// Cursor shapes as _setcursortype takes them.
inline constexpr int kNoCursor = 0;
inline constexpr int kNormalCursor = 2;

struct ConsoleState {
  // The cells, the cursor (0-based, always on the screen) and its shape.
  platform::CellScreen screen{kColumns, kRows};
  std::uint8_t foreground = 7;  // 0-15
  std::uint8_t background = 0;  // 0-7
  // Bells rung since the last frame went out.
  int pending_bells = 0;
  // The scan code still owed to getch after it answered 0 for an extended key.
  std::optional<std::uint8_t> pending_scan;
  // The last key getch read came as a character (a UTF-8 glyph, see PcKey::typed_as_character),
  // not from a key of its own: a code of the control range is then a glyph to store.
  bool key_typed_as_character = false;
  // Where frames go and keys come from; none means no display, and every key is Esc.
  ConsoleDevice* device = nullptr;
};

// Copies the image's cells into the rectangle (1-based, inclusive); the image holds the
// rectangle's cells row by row. False, and nothing changed, for a rectangle off the screen.
bool puttext(ConsoleState& c, int left, int top, int right, int bottom, const std::uint8_t* image);

// Moves the cursor to (column, row), 1-based; a position off the screen is ignored.
void gotoxy(ConsoleState& c, int column, int row);

void textcolor(ConsoleState& c, int foreground);
void textbackground(ConsoleState& c, int background);

// Writes already formatted text (code page 437 bytes) from the cursor in the current colours.
// Bell, backspace, line feed and carriage return are acted on; every other byte is shown and
// moves the cursor right, on to the next row past column 80, scrolling below row 25.
void cprintf(ConsoleState& c, std::string_view text);

// 0 hides the cursor, 2 shows the normal underline; any other shape is ignored.
void _setcursortype(ConsoleState& c, int shape);

// Every cell becomes a blank in the current colours; the cursor goes to column 1, row 1.
void clrscr(ConsoleState& c);

// Waits for a key and answers its character code; for an extended key 0, and the next call
// answers its scan code. The frame is shown before waiting.
int getch(ConsoleState& c);

// Shows the frame now (the end of the run has no key to wait for).
void flush(ConsoleState& c);

// The attribute byte of the current colours.
std::uint8_t current_attribute(const ConsoleState& c);

}  // namespace console
