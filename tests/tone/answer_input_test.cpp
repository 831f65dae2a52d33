// The answer taken from a redirected input (a real pipe), the number prompt over it, and the
// reports: exact bytes on a redirected output, the answer drawn on a terminal emulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/emulated_screen.h"
#include "tests/tone/answer_run.h"
#include "tone/number_input.h"
#include "tone/program_end.h"
#include "tone/program_error.h"
#include "tone/texts.h"

namespace tone {
namespace {

// A redirected input: the bytes of a pipe that ends after them, and text to a string (or to a
// terminal emulator).
struct PipedRun : AnswerRun {
  // Every byte the run writes to its text output, so tests compare exact transcripts.
  std::string out;

  // Decode::Bytes takes the input as raw bytes, each one a key of the key table.
  explicit PipedRun(std::string_view input) : AnswerRun(input, platform::KeyInput::Decode::Bytes) {
    hang_up();
    // Sends output into out; IsDrawnOnAScreenAsItIsTaken replaces this with an emulator.
    sink.to = [this](std::string_view bytes) { out += bytes; };
  }
};

// Bytes are classified one at a time with after_cr carried between calls: LF right after CR is
// Swallow, so CR LF is one line end while LF CR and CR CR are two.
TEST(InputBytes, CarriageReturnLineFeedIsOneLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<InputByte> expected;
  };
  using enum InputByte;
  const Case cases[] = {
      {"CR LF", "\r\n", {LineEnd, Swallow}},
      {"LF alone", "\n", {LineEnd}},
      {"LF CR", "\n\r", {LineEnd, LineEnd}},
      {"CR CR LF", "\r\r\n", {LineEnd, LineEnd, Swallow}},
      {"CR LF LF", "\r\n\n", {LineEnd, Swallow, LineEnd}},
      {"CR x LF", "\rx\n", {LineEnd, Key, LineEnd}},
      {"editing bytes are keys", std::string("\b\x1b\x03\t\x00", 5), {Key, Key, Key, Key, Key}},
  };
  for (const Case& c : cases) {
    // Reset per case, so no case starts as if a CR came before it.
    bool after_cr = false;
    std::vector<InputByte> got;
    for (const char b : c.bytes) got.push_back(classify_input_byte(static_cast<std::uint8_t>(b), after_cr));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Each case is a fresh run; for "440\x1d\x1d5\n" two Ctrl+] move the cursor back onto the second 4
// and 5 replaces it, giving "450".
TEST(RedirectedAnswer, BytesAreKeysOfTheKeyTable) {
  struct Case {
    const char* name;
    std::string input;
    std::string answer;
  };
  const Case cases[] = {
      {"plain", "440\n", "440"},
      {"CR ends it", "440\rx", "440"},
      {"Backspace deletes left", "44\b0\n", "40"},
      {"Backspace at the start deletes nothing more", "\b\b5\n", "5"},
      {"Esc erases", "123\x1b" "45\n", "45"},
      {"Ctrl+U erases", "123\x15" "45\n", "45"},
      {"Tab to the next stop of 8", "ab\tc\n", "ab      c"},
      {"Ctrl+] moves left, then replaces", "440\x1d\x1d" "5\n", "450"},
      {"Ctrl+R inserts", "40\x1d\x12" "4\n", "440"},
      {"Ctrl+E deletes to the end", "440\x1d\x1d\x05\n", "4"},
      {"bell keys change nothing", "4\a\x0c" "4\n", "44"},
      {"a zero byte is Ctrl+2: a beep", std::string("4\0" "4\n", 4), "44"},
      {"Ctrl+J (a lone LF) ends the line", "4\n4\n", "4"},
      {"glyph control characters are put", "\x01\x04\n", "\x01\x04"},
      {"DEL is a character", "\x7f\n", "\x7f"},
      {"UTF-8 comes back as code page 437", "\xc2\xb7\n", "\xfa"},
  };
  for (const Case& c : cases) {
    PipedRun run(c.input);
    EXPECT_EQ(run.answer(), c.answer) << c.name;
  }
}

// The first answer ends at CR; its LF is swallowed at the second prompt rather than ending that
// answer empty, and the final CR LF gives one empty answer.
TEST(RedirectedAnswer, TheLineFeedOfCrLfIsSwallowedAtTheNextPrompt) {
  PipedRun run("440\r\n5\r\n\r\n");
  EXPECT_EQ(run.answer(), "440");
  EXPECT_EQ(run.answer(), "5");
  EXPECT_EQ(run.answer(), "");
}

// Of 300 digits only 255 are kept, yet the line end after them still ends the answer.
TEST(RedirectedAnswer, TheLineHoldsAt255Bytes) {
  PipedRun run(std::string(300, '7') + "\n");
  EXPECT_EQ(run.answer(), std::string(255, '7'));
}

// out holds the edited "40", not the typed bytes, because the stream is written only when the line
// ends.
TEST(RedirectedAnswer, AStreamGetsTheAnswerWhenItsLineEnds) {
  PipedRun run("44\b0\n");
  run.answer();
  EXPECT_EQ(run.out, "40");
}

// The "5\n" after Ctrl+C is never read; the break throws after "44" is written.
TEST(RedirectedAnswer, CtrlCIsABreakAfterTheAnswerSoFar) {
  PipedRun run("44\x03" "5\n");
  EXPECT_THROW(run.answer(), BreakRequest);
  EXPECT_EQ(run.out, "44");
}

// Input ending without a line end raises kErrInputPastEnd, and the partial answer still reaches
// out.
TEST(RedirectedAnswer, TheEndOfTheInputIsError62) {
  PipedRun run("44");
  try {
    run.answer();
    FAIL() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.number, kErrInputPastEnd);
  }
  EXPECT_EQ(run.out, "44");
}

// "x\b" types and erases an x; 8 + 85 cells leave 13 on row 24, two Ctrl+] go back from column 14
// to 12, and b replaces that a, so the row ends "ba" and the break puts the cursor back at column
// 14.
TEST(RedirectedAnswer, IsDrawnOnAScreenAsItIsTaken) {
  PipedRun run("x\b" + std::string(85, 'a') + "\x1d\x1d" "b\x03");
  testsupport::EmulatedScreen view(80, 25);
  run.sink.to = [&view](std::string_view bytes) { view.feed(bytes); };
  run.start_window({80, 25}, std::pair{1, 24});
  run.window.print_text("Answer: ");
  EXPECT_THROW(run.answer(), BreakRequest);
  // 8 + 85 cells: the answer wrapped and scrolled the window once.
  EXPECT_EQ(view.trimmed_row_1based(23), "Answer: " + std::string(72, 'a')) << view.screen_text();
  EXPECT_EQ(view.trimmed_row_1based(24), std::string(11, 'a') + "ba");
  // At the break the cursor goes to the answer's end.
  EXPECT_EQ(view.cursor_1based(), (std::pair{14, 24}));
  EXPECT_EQ(run.window.scrolls(), 1u);
}

// ---- the number prompt ----

constexpr std::string_view kPrompt = "Tone: ";

// Runs ask_number over piped input and returns everything written; value receives the number.
std::string prompt_transcript(std::string_view input, std::int16_t& value,
                              InputDescription description = kOneIntegerInput) {
  PipedRun run(input);
  ask_number(run.text(), run.answer_line(), kPrompt, description, value);
  return run.out;
}

// Each input is followed by "440\n", so after the refusal the next prompt succeeds and value ends
// at 440.
TEST(NumberPrompt, RefusedAnswersLeaveTheirRowsAndAskAgain) {
  struct Case {
    const char* name;
    std::string input;
    std::string rows;  // what the refusal writes between the answer and the next prompt
  };
  const Case cases[] = {
      {"surplus word", "abc\n", "\r\n\r\nRedo from start\r\n"},
      {"comma", "440,5\n", "\r\n\r\nRedo from start\r\n"},
      {"blank and x", "440 x\n", "\r\n\r\nRedo from start\r\n"},
      {"overflow", "32768\n", "\r\n\r\nOverflow\r\nRedo from start\r\n"},
      {"hex overflow", "&H10000\n", "\r\n\r\nOverflow\r\nRedo from start\r\n"},
      {"type mismatch", "440.5%\n", "\r\n\r\nType mismatch\r\nRedo from start\r\n"},
      {"33 bits with a digit after", "&H1000000000\n", "\r\n\r\nRedo from start\r\n"},
  };
  for (const Case& c : cases) {
    std::int16_t value = 0;
    // The echoed answer lacks the trailing "\n", whose line end appears in rows as "\r\n".
    const std::string answer = c.input.substr(0, c.input.size() - 1);
    EXPECT_EQ(prompt_transcript(c.input + "440\n", value),
              "Tone: " + answer + c.rows + "Tone: 440\r\n")
        << c.name;
    EXPECT_EQ(value, 440) << c.name;
  }
}

// value starts at 1234 so an unchanged value fails; halves go to the even neighbour (440.5 gives
// 440, 441.5 gives 442) and &HFFFF is the 16-bit pattern read as -1.
TEST(NumberPrompt, TakesEveryValidForm) {
  struct Case {
    const char* input;
    int value;
  };
  const Case cases[] = {{"\n", 0},        {"  440  \n", 440}, {"4 40\n", 440},
                        {"440.5\n", 440}, {"441.5\n", 442},   {"&HFFFF\n", -1},
                        {"-32768\n", -32768}, {"4.4d2\n", 440}, {"440#\n", 440}};
  for (const Case& c : cases) {
    std::int16_t value = 1234;
    prompt_transcript(c.input, value);
    EXPECT_EQ(value, c.value) << c.input;
  }
}

// Without flags the prompt gets "? "; kInputNoQuestionMark with kInputKeepRow drops both the mark
// and the "\r\n" after the answer.
TEST(NumberPrompt, DescriptionFlagsAddAQuestionMarkOrKeepTheRow) {
  std::int16_t value = 0;
  const InputDescription ask_with_mark = {2, 0, 0, kInputTypeInteger};
  EXPECT_EQ(prompt_transcript("7\n", value, ask_with_mark), "Tone: ? 7\r\n");
  const InputDescription keep_row = {2, 0, kInputNoQuestionMark | kInputKeepRow,
                                     kInputTypeInteger};
  EXPECT_EQ(prompt_transcript("7\n", value, keep_row), "Tone: 7");
}

// ---- reports ----

TEST(Reports, ErrorReportLayout) {
  // The error number picks the message and the step picks the address.
  EXPECT_EQ(error_report(62, ProgramStep::Prompt),
            "\r\nInput past end of file in module PX-BEEP  at address 0D3C:00A7\r\n");
  EXPECT_EQ(error_report(5, ProgramStep::Play),
            "\r\nIllegal function call in module PX-BEEP  at address 0D3C:00E3\r\n");
  EXPECT_EQ(error_report(7, ProgramStep::StartUp),
            "\r\nOut of memory in module PX-BEEP  at address 0D3C:0012\r\n");
}

// out equals the report exactly, so end_program adds nothing when passed false, and the beeper is
// silenced once.
TEST(Reports, ErrorAndBreakSetTheStateAndEndWithoutAKeyWaitWhenRedirected) {
  PipedRun run("");
  const std::uint16_t error_state = report_error(run.text(), ProgramStep::StartUp, 62);
  EXPECT_EQ(error_state, 0x103E);
  end_program(run.beeper, error_state, false, run.text(), *run.keys);
  EXPECT_EQ(run.beeper.silenced, 1);
  EXPECT_EQ(run.out, error_report(62, ProgramStep::StartUp));

  PipedRun broken("");
  const std::uint16_t break_state = report_break(broken.text(), *broken.keys);
  EXPECT_EQ(break_state, 0x800D);
  end_program(broken.beeper, break_state, false, broken.text(), *broken.keys);
  EXPECT_EQ(broken.out, "*Break*");
}

// State 0 writes nothing, yet the beeper is still silenced once.
TEST(Reports, NormalEndWritesNothing) {
  PipedRun run("");
  end_program(run.beeper, 0, true, run.text(), *run.keys);
  EXPECT_EQ(run.beeper.silenced, 1);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tone
