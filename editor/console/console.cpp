/*
 * Keeps the console's cells, cursor and colours in a ConsoleState and carries out the text
 * operations on it without touching any display. cprintf hands each byte to put_byte, which acts
 * on four control bytes and otherwise writes a cell, advances the cursor, and wraps and scrolls
 * through line_feed. Bells are only counted; flush, which getch calls before waiting, hands the
 * frame and the count to the device and resets the count. getch splits an extended key over two
 * calls by keeping its scan code in pending_scan.
 */
#include "editor/console/console.h"

#include "platform/keys.h"

namespace console {
namespace {

// Uses the colours in force at the call, so clrscr and scrolling fill with the current background.
platform::Cell blank_cell(const ConsoleState& c) { return {' ', current_attribute(c)}; }

// Copies each row onto the one above, top to bottom, so the top row is lost; the freed last row is
// then blanked.
void scroll_up(ConsoleState& c) {
  platform::CellScreen& s = c.screen;
  for (int row = 1; row < s.rows(); ++row) {
    for (int column = 0; column < s.columns(); ++column) s.at(column, row - 1) = s.at(column, row);
  }
  for (int column = 0; column < s.columns(); ++column) s.at(column, s.rows() - 1) = blank_cell(c);
}

// One row down in the same column; below the last row the screen moves up instead.
void line_feed(ConsoleState& c) {
  if (c.screen.cursor_row + 1 < c.screen.rows()) {
    ++c.screen.cursor_row;
  } else {
    scroll_up(c);
  }
}

// Backspace only moves the cursor, never below column 1, and leaves the cell as it is; line feed
// keeps the column, so CR and LF are both needed to start a fresh line.
void put_byte(ConsoleState& c, std::uint8_t byte) {
  platform::CellScreen& s = c.screen;
  switch (byte) {
    case platform::ch::kBell:
      ++c.pending_bells;
      return;
    case platform::ch::kBackspace:
      if (s.cursor_column > 0) --s.cursor_column;
      return;
    case platform::ch::kLineFeed:
      line_feed(c);
      return;
    case platform::ch::kCarriageReturn:
      s.cursor_column = 0;
      return;
    default:
      break;
  }
  s.at(s.cursor_column, s.cursor_row) = {byte, current_attribute(c)};
  // Like the PC's console, the cursor wraps at once: after column 80 it stands at column 1 of
  // the next row, and writing the last cell of the screen scrolls it.
  if (++s.cursor_column == s.columns()) {
    s.cursor_column = 0;
    line_feed(c);
  }
}

}  // namespace

// textcolor and textbackground mask their values, so this always fits a byte: background 7 and
// foreground 15 give 7 * 16 + 15 = 0x7F.
std::uint8_t current_attribute(const ConsoleState& c) {
  return static_cast<std::uint8_t>(c.background * 16 + c.foreground);
}

// Every bound is checked before any cell is written, so a bad rectangle changes nothing; the full
// screen, 1,1 to 80,25, reads 4,000 bytes of image.
bool puttext(ConsoleState& c, int left, int top, int right, int bottom, const std::uint8_t* image) {
  const platform::CellScreen& s = c.screen;
  if (left < 1 || top < 1 || right > s.columns() || bottom > s.rows() || left > right ||
      top > bottom) {
    return false;
  }
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      c.screen.at(column - 1, row - 1) = {image[0], image[1]};
      image += 2;
    }
  }
  return true;
}

void gotoxy(ConsoleState& c, int column, int row) {
  if (column < 1 || row < 1 || column > c.screen.columns() || row > c.screen.rows()) return;
  c.screen.cursor_column = column - 1;
  c.screen.cursor_row = row - 1;
}

// The PC has 16 foreground and 8 background colours; higher bits (blink) are not kept.
void textcolor(ConsoleState& c, int foreground) {
  c.foreground = static_cast<std::uint8_t>(foreground & 0x0F);
}

void textbackground(ConsoleState& c, int background) {
  // Example: background 9 keeps only its low three bits and becomes 1.
  c.background = static_cast<std::uint8_t>(background & 0x07);
}

void cprintf(ConsoleState& c, std::string_view text) {
  for (char ch : text) put_byte(c, static_cast<std::uint8_t>(ch));
}

void _setcursortype(ConsoleState& c, int shape) {
  switch (shape) {
    case kNoCursor:
      c.screen.cursor_shape = platform::CursorShape::Hidden;
      break;
    case kNormalCursor:
      c.screen.cursor_shape = platform::CursorShape::Underline;
      break;
    default:
      break;
  }
}

void clrscr(ConsoleState& c) {
  c.screen.fill(blank_cell(c));
  c.screen.cursor_column = 0;
  c.screen.cursor_row = 0;
}

int getch(ConsoleState& c) {
  // The owed scan code is answered without showing a frame or waiting for the device.
  if (c.pending_scan) {
    int scan = *c.pending_scan;
    c.pending_scan.reset();
    return scan;
  }
  if (c.device == nullptr) return platform::ch::kEsc;  // no device to ask
  flush(c);
  platform::PcKey key = c.device->wait_key(c.screen);
  // A character code of 0 marks an extended key; its scan code is kept for the next call.
  if (key.ch == 0) c.pending_scan = key.scan;
  // The second call, for the scan code, leaves this as the first call set it.
  c.key_typed_as_character = key.typed_as_character();
  return key.ch;
}

void flush(ConsoleState& c) {
  // With no device the bells are dropped so the count does not keep growing.
  if (c.device == nullptr) {
    c.pending_bells = 0;
    return;
  }
  c.device->present(c.screen, c.pending_bells);
  c.pending_bells = 0;
}

}  // namespace console
