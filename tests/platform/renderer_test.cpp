// The renderer's output fed to a real terminal emulator: what the emulator shows must be the
// frame, cell for cell, after a full paint and after every partial update.
#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <string>
#include <utility>

#include "platform/ansi.h"
#include "platform/cell_screen.h"
#include "platform/cp437.h"
#include "tests/support/emulated_screen.h"

namespace {

using platform::Cell;
using platform::CellScreen;
using platform::CursorShape;
using platform::ScreenRenderer;
using testsupport::EmulatedScreen;

constexpr int kColumns = 80;
constexpr int kRows = 25;

// ANSI palette index a terminal must show for each PC colour: PC 1 is blue (ANSI 4), PC 4 red
// (ANSI 1), PC 6 brown (ANSI 3, yellow), and 8-15 the bright forms of the same order.
constexpr std::array<int, 16> kAnsiIndexForPc = {0, 4, 2, 6, 1, 5, 3, 7,
                                                 8, 12, 10, 14, 9, 13, 11, 15};

// Every cell of the emulator against the frame; the first few differences are reported.
void expect_shows(const EmulatedScreen& term, const CellScreen& frame, const std::string& when) {
  int reported = 0;
  for (int row = 0; row < frame.rows() && reported < 5; ++row) {
    for (int column = 0; column < frame.columns() && reported < 5; ++column) {
      const Cell want = frame.at(column, row);
      const auto shown = term.ansi_cell(column, row);
      const int fg = kAnsiIndexForPc[want.attr & 0x0F];
      const int bg = kAnsiIndexForPc[(want.attr >> 4) & 0x07];
      if (shown.ch != platform::cp437_to_unicode(want.ch) || shown.fg != fg || shown.bg != bg) {
        ADD_FAILURE() << when << ": cell (" << column << "," << row << ") byte "
                      << int{want.ch} << " attr " << int{want.attr} << " shows U+" << std::hex
                      << static_cast<unsigned>(shown.ch) << std::dec << " fg " << shown.fg
                      << " bg " << shown.bg << ", wanted fg " << fg << " bg " << bg;
        ++reported;
      }
    }
  }
}

// Every byte and every attribute appear somewhere in this frame.
CellScreen busy_frame() {
  CellScreen frame(kColumns, kRows);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int n = row * kColumns + column;
      frame.at(column, row) = {static_cast<std::uint8_t>(n % 256),
                               static_cast<std::uint8_t>((n / 3) % 128)};
    }
  }
  return frame;
}

TEST(Renderer, FullPaintShowsEveryGlyphAndColour) {
  EmulatedScreen term(kColumns, kRows);
  ScreenRenderer renderer;
  const CellScreen frame = busy_frame();
  term.feed(renderer.present(frame));
  expect_shows(term, frame, "full paint");
  EXPECT_EQ(term.lines_scrolled_off(), 0);
}

TEST(Renderer, PartialUpdatesKeepTheScreenEqualToTheFrame) {
  EmulatedScreen term(kColumns, kRows);
  ScreenRenderer renderer;
  CellScreen frame = busy_frame();
  const std::string full = renderer.present(frame);
  term.feed(full);
  // Rounds of scattered changes: single cells, runs, gaps of one or two unchanged cells,
  // colour-only changes, whole rows, the last column and the bottom right cell.
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < 40; ++i) {
      const int n = (round * 977 + i * 131) % (kColumns * kRows);
      Cell& cell = frame.at(n % kColumns, n / kColumns);
      if (i % 3 == 0) cell.attr = static_cast<std::uint8_t>((cell.attr + 17) % 128);
      else cell.ch = static_cast<std::uint8_t>(cell.ch + 1 + round);
    }
    for (int column = 0; column < kColumns; column += 2 + round % 3) {
      frame.at(column, round).ch = static_cast<std::uint8_t>('a' + round);
    }
    frame.at(kColumns - 1, (round * 7) % kRows).ch = static_cast<std::uint8_t>(0xB0 + round);
    frame.at(kColumns - 1, kRows - 1).attr = static_cast<std::uint8_t>(round * 9 % 128);
    const std::string update = renderer.present(frame);
    EXPECT_LT(update.size(), full.size()) << "round " << round;
    term.feed(update);
    expect_shows(term, frame, "round " + std::to_string(round));
  }
  EXPECT_EQ(term.lines_scrolled_off(), 0);
  EXPECT_EQ(renderer.present(frame), "") << "an unchanged frame sends nothing";
}

TEST(Renderer, BottomRightCellNeverScrolls) {
  EmulatedScreen term(kColumns, kRows);
  ScreenRenderer renderer;
  CellScreen frame(kColumns, kRows);
  frame.fill({'.', 0x07});
  frame.at(0, 0) = {'T', 0x1F};
  term.feed(renderer.present(frame));
  // The bottom right cell alone, then again followed by a cell elsewhere: the pending wrap
  // after the last cell must not carry the next glyph onto a new line.
  frame.at(kColumns - 1, kRows - 1) = {'Z', 0x4E};
  term.feed(renderer.present(frame));
  frame.at(kColumns - 1, kRows - 1) = {'Y', 0x07};
  frame.at(5, 3) = {'Q', 0x07};
  frame.at(0, kRows - 1) = {'W', 0x07};
  term.feed(renderer.present(frame));
  EXPECT_EQ(term.lines_scrolled_off(), 0);
  expect_shows(term, frame, "after writing the bottom right cell");
}

TEST(Renderer, OneCharacterChangeCostsFewBytes) {
  struct Case {
    const char* name;
    int column, row;
    Cell cell;
  };
  const Case cases[] = {
      {"same colours, top left", 0, 0, {'x', 0x07}},
      {"same colours, middle", 40, 12, {'x', 0x07}},
      {"new foreground", 10, 5, {'x', 0x0F}},
      {"new foreground and background", 79, 24, {'x', 0x7F}},
      {"box drawing glyph", 33, 17, {0xC9, 0x1E}},
      {"bottom right", 79, 24, {0xDB, 0x70}},
  };
  for (const Case& c : cases) {
    for (const CursorShape shape : {CursorShape::Hidden, CursorShape::Underline}) {
      CellScreen frame(kColumns, kRows);
      frame.fill({' ', 0x07});
      frame.cursor_shape = shape;
      frame.cursor_column = 3;
      frame.cursor_row = 20;
      EmulatedScreen term(kColumns, kRows);
      ScreenRenderer renderer;
      term.feed(renderer.present(frame));
      frame.at(c.column, c.row) = c.cell;
      const std::string update = renderer.present(frame);
      EXPECT_LT(update.size(), 32u) << c.name << (shape == CursorShape::Hidden ? "" : ", cursor shown");
      term.feed(update);
      expect_shows(term, frame, c.name);
    }
  }
}

TEST(Renderer, CursorPositionAndShape) {
  EmulatedScreen term(kColumns, kRows);
  ScreenRenderer renderer;
  CellScreen frame(kColumns, kRows);
  frame.fill({' ', 0x07});

  frame.cursor_shape = CursorShape::Underline;
  frame.cursor_column = 14;
  frame.cursor_row = 11;
  term.feed(renderer.present(frame));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(term.cursor(), (std::pair{14, 11}));

  frame.cursor_shape = CursorShape::HalfBlock;
  frame.at(20, 11).ch = 'k';  // the cursor must come back after drawing elsewhere
  term.feed(renderer.present(frame));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.cursor(), (std::pair{14, 11}));

  frame.cursor_shape = CursorShape::Hidden;
  term.feed(renderer.present(frame));
  EXPECT_FALSE(term.cursor_visible());

  frame.cursor_shape = CursorShape::Underline;
  frame.cursor_column = 79;
  frame.cursor_row = 24;
  term.feed(renderer.present(frame));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor(), (std::pair{79, 24}));
}

TEST(Renderer, InvalidateAndNewSizePaintEverythingAgain) {
  ScreenRenderer renderer;
  CellScreen frame = busy_frame();
  const std::string first = renderer.present(frame);
  renderer.invalidate();
  // The terminal was cleared behind the renderer's back: a repaint must restore it all.
  EmulatedScreen term(kColumns, kRows);
  term.feed("garbage\x1b[2J");
  term.feed(renderer.present(frame));
  expect_shows(term, frame, "after invalidate");

  CellScreen smaller(40, 10);
  smaller.fill({'s', 0x02});
  EmulatedScreen small_term(40, 10);
  small_term.feed(renderer.present(smaller));
  expect_shows(small_term, smaller, "after a change of size");
}

TEST(Renderer, SgrForAttributeUsesPcColourOrderAndBrightNotBold) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},  // light grey on black
      {0x01, "\x1b[0;34;40m"},  // blue
      {0x04, "\x1b[0;31;40m"},  // red
      {0x06, "\x1b[0;33;40m"},  // brown
      {0x08, "\x1b[0;90;40m"},  // dark grey
      {0x0F, "\x1b[0;97;40m"},  // white
      {0x1E, "\x1b[0;93;44m"},  // yellow on blue
      {0x70, "\x1b[0;30;47m"},  // black on light grey
      {0xC7, "\x1b[0;37;41m"},  // blink bit ignored: light grey on red
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::sgr_for_attribute(c.attr), c.sgr) << "attr " << int{c.attr};
  }
}

// The helpers a console on the normal screen uses: a scroll region that spares the bottom row.
TEST(AnsiHelpers, ScrollRegionSparesTheBottomRow) {
  namespace ansi = platform::ansi;
  EmulatedScreen term(kColumns, kRows);
  std::string bytes;
  for (int row = 1; row <= kRows; ++row) {
    bytes += ansi::move_cursor(1, row);
    bytes += "row" + std::to_string(row);
  }
  bytes += ansi::set_scroll_region(1, kRows - 1);
  bytes += ansi::move_cursor(1, kRows - 1);
  bytes += "\n";  // line feed at the region's bottom scrolls the region only
  bytes += ansi::scroll_up(2);
  term.feed(bytes);
  EXPECT_EQ(term.ansi_cell(0, kRows - 1).ch, U'r');
  EXPECT_EQ(term.ansi_cell(3, kRows - 1).ch, U'2');  // "row25" still on the bottom row
  EXPECT_EQ(term.ansi_cell(3, 0).ch, U'4');          // row 1 now shows "row4"
  EXPECT_EQ(term.ansi_cell(0, kRows - 2).ch, 0u);    // blank rows came in at the region's bottom

  term.feed(ansi::move_cursor(7, 9));
  term.feed(ansi::kResetScrollRegionKeepCursor);
  EXPECT_EQ(term.cursor(), (std::pair{6, 8}));
  term.feed(ansi::move_cursor(1, kRows));
  term.feed("\n");  // the whole screen scrolls again
  EXPECT_EQ(term.ansi_cell(3, kRows - 2).ch, U'2') << "row25 moved up with the rest";
}

TEST(AnsiHelpers, RelativeMovesStopAtTheEdge) {
  namespace ansi = platform::ansi;
  EmulatedScreen term(kColumns, kRows);
  term.feed(ansi::move_cursor(10, 5) + ansi::cursor_forward(3) + ansi::cursor_down(2));
  EXPECT_EQ(term.cursor(), (std::pair{12, 6}));
  term.feed(ansi::cursor_back(100) + ansi::cursor_up(100));
  EXPECT_EQ(term.cursor(), (std::pair{0, 0}));
  term.feed(ansi::cursor_forward(100) + ansi::cursor_down(100));
  EXPECT_EQ(term.cursor(), (std::pair{79, 24}));
  EXPECT_EQ(term.lines_scrolled_off(), 0);
}

}  // namespace
