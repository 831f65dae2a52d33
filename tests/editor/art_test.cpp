// The three screen images: what the form and the information page promise where the rest of
// the editor depends on it (label rows, the value column, the key legend, the shared rows),
// and the source format they are built from.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "editor/art/screen_text.h"
#include "editor/art/screens.h"
#include "tests/editor/form_test_support.h"

namespace {

using console::ScreenImage;
using editor::art::closing_screen;
using editor::art::form_screen;
using editor::art::info_screen;
using form_test::image_attr;
using form_test::image_char;
using form_test::image_text;

// Attribute bytes keep the background in the high four bits and the foreground in the low four,
// and all three of these have a black background.
constexpr std::uint8_t kDarkGrey = 0x08;
constexpr std::uint8_t kLightGrey = 0x07;
constexpr std::uint8_t kWhite = 0x0F;

TEST(FormScreen, LabelsEndWithTheirColonInColumn11AndLeaveTheValueCellsBlank) {
  const struct {
    int row;
    const char* label;
  } labels[] = {{8, "Record ID:"}, {9, "Version:"}, {10, "Filesize:"}, {12, "Title:"},
                {13, "Author:"},   {14, "Group:"},  {15, "Date:"},     {16, "Datatype:"},
                {17, "Filetype:"}};
  const ScreenImage& form = form_screen();
  for (auto l : labels) {
    const int length = static_cast<int>(std::string(l.label).size());
    // Each label is right-aligned so its colon lands in column 11: "Record ID:" has 10 characters,
    // so it starts at column 2 and only column 1 must be blank before it.
    const int first = 12 - length;
    EXPECT_EQ(image_text(form, first, l.row, length), l.label) << l.label;
    for (int column = first; column <= 11; ++column) {
      EXPECT_EQ(image_attr(form, column, l.row), kDarkGrey) << l.label << " column " << column;
    }
    EXPECT_EQ(image_text(form, 1, l.row, first - 1), std::string(first - 1, ' ')) << l.label;
    // Columns 12 to 80, 69 cells, are the value cells, so the image must leave them empty.
    EXPECT_EQ(image_text(form, 12, l.row, 69), std::string(69, ' ')) << l.label;
  }
  // Rows 7 and 11, above the labels and between Filesize and Title, are blank across the whole
  // width.
  for (int row : {7, 11}) EXPECT_EQ(image_text(form, 1, row, 80), std::string(80, ' ')) << row;
}

TEST(FormScreen, KeyLegendBetweenTwoLines) {
  const ScreenImage& form = form_screen();
  const std::string legend =
      "[UP/DN] Field  [F1] Write SAUCE  [F2] Write Syrup  [F3] Information   [ESC] Exit";
  // The legend must fill the row exactly, so any change to its wording has to keep it at 80
  // characters.
  ASSERT_EQ(legend.size(), 80u);
  EXPECT_EQ(image_text(form, 1, 19, 80), legend);
  // Tracks whether the scan is inside a key name. Brackets are dark grey, their contents white and
  // everything else light grey, so in "[ESC] Exit" the brackets are 0x08, ESC is 0x0F and " Exit"
  // is 0x07.
  bool in_brackets = false;
  for (int column = 1; column <= 80; ++column) {
    const char ch = legend[static_cast<std::size_t>(column - 1)];
    std::uint8_t want = kLightGrey;
    if (ch == '[' || ch == ']') {
      want = kDarkGrey;
      in_brackets = ch == '[';
    } else if (in_brackets) {
      want = kWhite;
    }
    EXPECT_EQ(image_attr(form, column, 19), want) << "column " << column << " '" << ch << "'";
  }
  // Rows 18 and 20 hold the same glyph in every column, all in dark grey.
  for (int row : {18, 20}) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(image_char(form, column, row), 0xC4) << row << "," << column;
      ASSERT_EQ(image_attr(form, column, row), kDarkGrey) << row << "," << column;
    }
  }
}

TEST(FormScreen, BannerKeepsItsExtentsAndColours) {
  const ScreenImage& form = form_screen();
  for (int column = 1; column <= 80; ++column) {
    // Borders of half blocks in dark grey, the caption set into the top one.
    if (column < 22 || column > 58) {
      EXPECT_EQ(image_char(form, column, 1), 0xDF) << column;
      EXPECT_EQ(image_attr(form, column, 1), kDarkGrey) << column;
    }
    EXPECT_EQ(image_char(form, column, 6), 0xDC) << column;
    EXPECT_EQ(image_attr(form, column, 6), kDarkGrey) << column;
  }
  int letters = 0;
  for (int row = 2; row <= 5; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::uint8_t ch = image_char(form, column, row);
      const std::uint8_t attr = image_attr(form, column, row);
      // Columns 16 to 66 hold the lettering, which uses only three glyphs besides the blank, each
      // in white. The count checked below shows the lettering is really there and not left blank.
      if (column >= 16 && column <= 66) {
        EXPECT_TRUE(ch == ' ' || ch == 0xDB || ch == 0xDF || ch == 0xDC) << row << "," << column;
        if (ch != ' ') {
          EXPECT_EQ(attr, kWhite) << row << "," << column;
          ++letters;
        }
      } else if (ch != ' ') {
        // The ornaments: block and shade characters only, in columns 3-15 and 67-78.
        EXPECT_TRUE(ch == 0xDB || ch == 0xB2 || ch == 0xB1 || ch == 0xB0) << row << "," << column;
        EXPECT_TRUE((column >= 3 && column <= 15) || (column >= 67 && column <= 78))
            << row << "," << column;
      }
    }
  }
  EXPECT_GT(letters, 100);

  // The two ornaments are mirror images: read from the screen's edge inwards, the cells that
  // show something (a glyph or a grey background) match in character and colour.
  for (int row = 2; row <= 5; ++row) {
    // Each shown cell, meaning one with a glyph or a non-black background, adds its glyph and its
    // attribute, so a mismatch in either fails the row. Blank black cells are skipped, so only the
    // order of the shown cells has to mirror, not their exact columns.
    std::string left, right;
    for (int column = 1; column <= 15; ++column) {
      if (image_char(form, column, row) != ' ' || image_attr(form, column, row) >= 0x10) {
        left += static_cast<char>(image_char(form, column, row));
        left += static_cast<char>(image_attr(form, column, row));
      }
    }
    // The right ornament is read from column 80 inwards so that it lines up with the left one,
    // which is read from column 1.
    for (int column = 80; column >= 67; --column) {
      if (image_char(form, column, row) != ' ' || image_attr(form, column, row) >= 0x10) {
        right += static_cast<char>(image_char(form, column, row));
        right += static_cast<char>(image_attr(form, column, row));
      }
    }
    EXPECT_EQ(left, right) << "ornaments of row " << row;
  }
}

TEST(InfoScreen, SharesTheFormsFrameAndExplainsBothRecords) {
  const ScreenImage& form = form_screen();
  const ScreenImage& info = info_screen();
  // Only rows 8 to 17 may differ from the form; the banner, the legend and the rows below it must
  // match cell for cell.
  for (int row : {1, 2, 3, 4, 5, 6, 7, 18, 19, 20, 21, 22, 23, 24, 25}) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(image_char(info, column, row), image_char(form, column, row)) << row << "," << column;
      ASSERT_EQ(image_attr(info, column, row), image_attr(form, column, row)) << row << "," << column;
    }
  }
  EXPECT_EQ(image_text(info, 1, 8, 7), "SAUCE: ");
  EXPECT_EQ(image_text(info, 1, 12, 7), "Syrup: ");
  // Rows 8 and 12 open each record's paragraph: a white name in columns 1 to 6, then light grey
  // text from column 8.
  for (int row : {8, 12}) {
    for (int column = 1; column <= 6; ++column) EXPECT_EQ(image_attr(info, column, row), kWhite);
    EXPECT_NE(image_char(info, 8, row), ' ') << row;
    EXPECT_EQ(image_attr(info, 8, row), kLightGrey) << row;
  }
  // Continuation rows are indented to column 8, under the paragraph's first row.
  for (int row : {9, 10, 13, 14}) {
    EXPECT_EQ(image_text(info, 1, row, 7), "       ") << row;
    EXPECT_NE(image_char(info, 8, row), ' ') << row;
  }
  for (int row : {11, 15}) EXPECT_EQ(image_text(info, 1, row, 80), std::string(80, ' ')) << row;
  // Columns 8 to 80 of rows 8 to 10 are joined into one string, so the phrase may sit in any of
  // the three rows.
  const std::string sauce_paragraph =
      image_text(info, 8, 8, 73) + image_text(info, 8, 9, 73) + image_text(info, 8, 10, 73);
  EXPECT_NE(sauce_paragraph.find("Standard Architecture for Universal Comment Extensions"),
            std::string::npos);
}

TEST(ClosingScreen, PictureInRows4To22BlankAboveAndBelow) {
  const ScreenImage& closing = closing_screen();
  // Rows 1 to 3 and 23 to 25 are plain blanks in white on black, forming the margins around the
  // picture.
  for (int row : {1, 2, 3, 23, 24, 25}) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(image_char(closing, column, row), ' ') << row << "," << column;
      ASSERT_EQ(image_attr(closing, column, row), kWhite) << row << "," << column;
    }
  }
  int drawn = 0;
  for (int row = 4; row <= 22; ++row) {
    for (int column = 1; column <= 80; ++column) drawn += image_char(closing, column, row) != ' ';
  }
  // More than 500 non-blank cells shows the picture was drawn and not left empty.
  EXPECT_GT(drawn, 500);
}

// Each bad source must make draw_rows throw std::invalid_argument with a message containing the
// expected text, which names the offending screen row, column or colour letter.
TEST(ScreenText, RefusesSourcesThatDoNotMakeAPicture) {
  using editor::art::draw_rows;
  using editor::art::TextRows;
  // One glyph more than a screen row holds.
  const std::string too_wide(81, 'x');
  const struct {
    const char* name;
    TextRows rows;
    const char* message;
  } cases[] = {
      {"81 glyphs", {3, too_wide, "d", 0x07}, "screen row 3: more than 80 glyphs"},
      {"unknown colour letter", {2, "ab\n", "dq\n", 0x07}, "unknown colour letter 'q'"},
      {"glyph outside code page 437", {4, "a\u20ACb\n", ".\n", 0x07}, "column 2 has no glyph"},
      {"control character", {4, "a\tb\n", ".\n", 0x07}, "column 2 has no glyph"},
      {"lines that do not pair up", {5, "a\nb\n", "d\n", 0x07}, "2 glyph lines but 1 colour"},
      {"rows below the screen", {25, "a\nb\n", "\n\n\n", 0x07}, "screen row 26"},
  };
  for (const auto& tc : cases) {
    // Each case draws on a fresh blank image, and reaching ADD_FAILURE means the source was
    // accepted.
    ScreenImage image = editor::art::blank_image(0x07);
    try {
      draw_rows(image, tc.rows);
      ADD_FAILURE() << tc.name << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(tc.message), std::string::npos)
          << tc.name << ": " << e.what();
    }
  }
}

TEST(ScreenText, ShortRowsGoOnWithBlanksInTheDefaultColour) {
  ScreenImage image = editor::art::blank_image(0x00);
  // The glyph line has one colour letter, d, so only the first glyph is dark grey. The 'A' and the
  // rest of the row up to column 80 take the default attribute 0x1E.
  editor::art::draw_rows(image, {2, "\n▀A\n", "\nd\n", 0x1E});
  EXPECT_EQ(image_char(image, 1, 2), 0xDF);
  EXPECT_EQ(image_attr(image, 1, 2), kDarkGrey);
  EXPECT_EQ(image_char(image, 2, 2), 'A');
  EXPECT_EQ(image_attr(image, 2, 2), 0x1E);
  EXPECT_EQ(image_char(image, 80, 2), ' ');
  EXPECT_EQ(image_attr(image, 80, 2), 0x1E);
  EXPECT_EQ(image_attr(image, 1, 3), 0x00);  // the next row is not touched
}

}  // namespace
