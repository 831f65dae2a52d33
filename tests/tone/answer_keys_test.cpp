// The answer line's key table and batching, without a terminal.
#include "tone/answer_line/answer_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using platform::PcKey;
namespace ch = platform::ch;
namespace scan = platform::scan;
using tone::LineEffects;
using tone::LineOutcome;
using tone::LineState;

// Builds an extended key: character 0, with the key carried only by the scan code (PcKey is
// written here as {character, scan code}).
PcKey ext(std::uint8_t code) { return {0, code}; }
PcKey ctrl(char letter) { return {static_cast<std::uint8_t>(letter & 0x1F), 0}; }
// A plain character key with scan 0, used for bytes that have no letter form, such as 30, 31, 127
// and 255.
PcKey chr(std::uint8_t ch) { return {ch, 0}; }

// Enter carries both the carriage return and the Enter scan code. Ctrl+Enter below shares that
// scan code but carries a line feed, so the two keys differ only by their character.
const PcKey kEnter{ch::kCarriageReturn, scan::kEnter};
const PcKey kBackspace{ch::kBackspace, scan::kBackspace};
const PcKey kTab{ch::kTab, scan::kTab};
const PcKey kEsc{ch::kEsc, scan::kEsc};
const PcKey kCtrlEnter{ch::kLineFeed, scan::kEnter};
// Ctrl+Break has no character, only its scan code, unlike Ctrl+C, which arrives as character 3.
const PcKey kCtrlBreak{0, scan::kCtrlBreak};
// The cursor and word keys are all extended keys built by ext, so none of them is ever seen as a
// typed character.
const PcKey kLeft = ext(scan::kLeft), kRight = ext(scan::kRight), kHome = ext(scan::kHome),
            kEnd = ext(scan::kEnd), kIns = ext(scan::kIns), kDel = ext(scan::kDel),
            kCtrlLeft = ext(scan::kCtrlLeft), kCtrlRight = ext(scan::kCtrlRight),
            kCtrlEnd = ext(scan::kCtrlEnd);

// A key sequence written as typed text and single keys.
struct Part {
  // The keys of one part, already flattened, so seq only has to concatenate them.
  std::vector<PcKey> keys;
  // Each byte up to the terminating zero becomes one character key, so a string part can never
  // carry byte 0. Keys with character 0 have to be given as PcKey values instead.
  Part(const char* typed) {  // NOLINT: implicit on purpose, for readable tables
    for (const char* p = typed; *p; ++p) keys.push_back(chr(static_cast<std::uint8_t>(*p)));
  }
  // Goes through c_str, so an embedded zero byte would cut the part short. This overload lets the
  // long runs of 'a' be written as parts.
  Part(std::string typed) : Part(typed.c_str()) {}  // NOLINT
  // A single key such as kHome becomes a one-key part.
  Part(PcKey key) : keys{key} {}                    // NOLINT
};
// Parts are joined in order, e.g. seq({"abc", kHome, "X"}) gives the keys a, b, c, Home, X.
std::vector<PcKey> seq(std::initializer_list<Part> parts) {
  std::vector<PcKey> out;
  for (const Part& p : parts) out.insert(out.end(), p.keys.begin(), p.keys.end());
  return out;
}

// Feeds keys one at a time with nothing else waiting, as a user types; totals the effects.
LineEffects type_keys(LineState& state, const std::vector<PcKey>& keys) {
  // Starts from default effects, and merge folds each key's effects in, so beeps add up across the
  // whole sequence.
  LineEffects total;
  // Passing false says no further key is waiting, so, as the batch tests show, each character goes
  // onto the line at once instead of into the batch.
  for (PcKey k : keys) total.merge(tone::feed_key(state, k, false));
  return total;
}

// Builds the failure message: the line text, the cursor index and the mode, so a failing case
// shows the whole resulting state.
std::string describe(const LineState& s) {
  return "\"" + std::string(s.text()) + "\" cursor " + std::to_string(s.cursor) +
         (s.insert_mode ? " insert" : " replace");
}

// One table row: keys typed from a fresh line, then the expected text, cursor index, insert mode
// and number of beeps.
struct SequenceCase {
  const char* name;
  std::vector<PcKey> keys;
  std::string text;
  std::size_t cursor;
  bool insert_mode;
  int beeps;
};

TEST(LineEditKeys, SequencesLeaveLineCursorModeAndBeeps) {
  // 255 characters is the most the line takes: the cases show that a 256th character, or Right at
  // the end of such a line, beeps and changes nothing.
  const std::string full(255, 'a');
  // Tab stops fall every 8 columns: from cursor 3 Tab goes to 8, and from 8 it goes to 16. In the
  // 255-character case, Home then Ctrl+Right lands at 255, five Lefts bring the cursor to 250, and
  // the next stop, 256, lies past 255, so Tab beeps. With 247 characters the next stop is 248,
  // which fits. Word moves stop at word starts: in "foo, bar baz" they go 12 → 9 → 5.
  const std::vector<SequenceCase> cases = {
      {"typing", seq({"440"}), "440", 3, false, 0},
      {"replace over a character", seq({"abc", kHome, "X"}), "Xbc", 1, false, 0},
      {"replace extends past the end", seq({"abc", kLeft, "XYZ"}), "abXYZ", 5, false, 0},
      {"Ins then typing inserts", seq({"abc", kHome, kIns, "X"}), "Xabc", 1, true, 0},
      {"Ctrl+R is Ins", seq({"abc", ctrl('K'), ctrl('R'), "X"}), "Xabc", 1, true, 0},
      {"Ins twice replaces again", seq({"abc", kHome, kIns, kIns, "X"}), "Xbc", 1, false, 0},
      {"Home ends insert", seq({"abc", kIns, kHome, "X"}), "Xbc", 1, false, 0},
      {"Left ends insert", seq({"abc", kIns, kLeft, "X"}), "abX", 3, false, 0},
      {"Backspace in the middle", seq({"abc", kLeft, kBackspace}), "ac", 1, false, 0},
      {"Backspace at the end", seq({"abc", kBackspace}), "ab", 2, false, 0},
      {"Backspace at the start deletes under", seq({"abc", kHome, kBackspace}), "bc", 0, false, 0},
      {"Backspace on an empty line", seq({kBackspace}), "", 0, false, 0},
      {"Ctrl+H is Backspace", seq({"abc", ctrl('H')}), "ab", 2, false, 0},
      {"Backspace keeps insert", seq({"abc", kIns, kBackspace, "X"}), "abX", 3, true, 0},
      {"Del in the middle", seq({"abc", kLeft, kLeft, kDel}), "ac", 1, false, 0},
      {"Del at the end does nothing", seq({"abc", kDel}), "abc", 3, false, 0},
      {"grey Del (0xE0 prefix)", seq({"abc", kHome, PcKey{ch::kGreyKey, scan::kDel}}), "bc", 0, false, 0},
      {"Tab from the start", seq({kTab}), "        ", 8, false, 0},
      {"Tab from 3", seq({"abc", kTab}), "abc     ", 8, false, 0},
      {"Tab on a stop goes a full 8", seq({"12345678", kTab, "x"}), "12345678        x", 17,
       false, 0},
      {"Tab replaces", seq({"abcdefghij", kHome, "x", kTab}), "x       ij", 8, false, 0},
      {"Tab inserts", seq({"ab", kHome, kIns, kTab}), "        ab", 8, true, 0},
      {"Ctrl+I is Tab", seq({"a", ctrl('I')}), "a       ", 8, false, 0},
      {"Left at the start", seq({"ab", kHome, kLeft}), "ab", 0, false, 0},
      {"Ctrl+] is Left", seq({"ab", ctrl(']'), "X"}), "aX", 2, false, 0},
      {"Right inside the line", seq({"ab", kHome, kRight}), "ab", 1, false, 0},
      {"Right at the end puts a space", seq({"ab", kRight}), "ab ", 3, false, 0},
      {"Ctrl+\\ at the end puts a space", seq({"ab", ctrl('\\'), ctrl('\\')}), "ab  ", 4, false,
       0},
      {"Right ends insert", seq({"ab", kHome, kIns, kRight, "X"}), "aX", 2, false, 0},
      {"End", seq({"abc", kHome, kEnd, "d"}), "abcd", 4, false, 0},
      {"Ctrl+N is End", seq({"abc", kHome, ctrl('N')}), "abc", 3, false, 0},
      {"Ctrl+K is Home", seq({"abc", ctrl('K')}), "abc", 0, false, 0},
      {"word left over a blank", seq({"foo, bar baz", kCtrlLeft}), "foo, bar baz", 9, false, 0},
      {"word left twice", seq({"foo, bar baz", kCtrlLeft, kCtrlLeft}), "foo, bar baz", 5, false,
       0},
      {"word left to the start", seq({"foo, bar", kCtrlLeft, kCtrlLeft, kCtrlLeft}), "foo, bar",
       0, false, 0},
      {"word left from inside a word", seq({"hello world", kLeft, kLeft, kCtrlLeft}),
       "hello world", 6, false, 0},
      {"Ctrl+B is word left", seq({"ab cd", ctrl('B')}), "ab cd", 3, false, 0},
      {"word right", seq({"foo, bar baz", kHome, kCtrlRight}), "foo, bar baz", 5, false, 0},
      {"word right to the end", seq({"foo, bar", kHome, kCtrlRight, kCtrlRight, kCtrlRight}),
       "foo, bar", 8, false, 0},
      {"underscore is no word character", seq({"a_b", kHome, kCtrlRight}), "a_b", 2, false, 0},
      {"digits are word characters", seq({"44x 5", kHome, ctrl('F')}), "44x 5", 4, false, 0},
      {"word move ends insert", seq({"ab cd", kIns, kCtrlLeft, "X"}), "ab Xd", 4, false, 0},
      {"Ctrl+End", seq({"abcdef", kHome, kRight, kRight, kCtrlEnd}), "ab", 2, false, 0},
      {"Ctrl+E is Ctrl+End", seq({"abcdef", kHome, ctrl('E')}), "", 0, false, 0},
      {"Ctrl+End at the end", seq({"abc", kCtrlEnd}), "abc", 3, false, 0},
      {"Esc erases", seq({"abc", kLeft, kEsc}), "", 0, false, 0},
      {"Ctrl+U is Esc", seq({"abc", ctrl('U'), "x"}), "x", 1, false, 0},
      {"Esc ends insert", seq({"abc", kIns, kEsc}), "", 0, false, 0},
      {"Ctrl+J ends insert only", seq({"ab", kIns, ctrl('J')}), "ab", 2, false, 0},
      {"Ctrl+Enter is Ctrl+J", seq({"ab", kIns, kCtrlEnter}), "ab", 2, false, 0},
      {"255 characters fill the line", seq({full}), full, 255, false, 0},
      {"a 256th character beeps", seq({full, "b"}), full, 255, false, 1},
      {"replacing in a full line", seq({full, kHome, "b"}), "b" + full.substr(1), 1, false, 0},
      {"inserting in a full line beeps", seq({full, kHome, kIns, "b"}), full, 0, true, 1},
      {"Right at the end of a full line beeps", seq({full, kRight}), full, 255, false, 1},
      {"Tab that would pass 255 beeps", seq({full, kHome, kCtrlRight, kLeft, kLeft, kLeft, kLeft,
                                             kLeft, kTab}),
       full, 250, false, 1},
      {"Tab to the last stop inside 255", seq({std::string(247, 'a'), kTab}),
       std::string(247, 'a') + " ", 248, false, 0},
      {"from 248 on the next stop (256) is past 255", seq({std::string(248, 'a'), kTab}),
       std::string(248, 'a'), 248, false, 1},
      {"control characters are put as glyphs",
       seq({ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'),
            ctrl('W'), ctrl('X'), ctrl('Y'), ctrl('Z')}),
       "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 11, false, 0},
      {"bytes 127 to 255 are put", seq({chr(127), chr(0xE0), chr(255)}), "\x7F\xE0\xFF", 3, false,
       0},
  };
  // Each case starts from a line reset by start_line, so no state carries over from the case
  // before it.
  for (const SequenceCase& c : cases) {
    LineState state;
    tone::start_line(state);
    const LineEffects fx = type_keys(state, c.keys);
    EXPECT_EQ(state.text(), c.text) << c.name << ": " << describe(state);
    EXPECT_EQ(state.cursor, c.cursor) << c.name << ": " << describe(state);
    EXPECT_EQ(state.insert_mode, c.insert_mode) << c.name << ": " << describe(state);
    EXPECT_EQ(fx.beeps, c.beeps) << c.name;
    // None of these keys ends the line, so the outcome must stay Editing even after beeps.
    EXPECT_EQ(fx.outcome, LineOutcome::Editing) << c.name;
    // Requires a zero byte right after the text after every edit, including edits that shorten the
    // line.
    EXPECT_EQ(state.line_buffer[state.length], 0) << c.name << ": no zero byte after the line";
  }
}

// Keys that change nothing on the line: whether they beep and whether they end insert mode.
struct QuietKeyCase {
  const char* name;
  PcKey key;
  // Whether the key should ring exactly one beep; either way the line must stay unchanged.
  bool beeps;
};

TEST(LineEditKeys, FunctionKeysIgnoredKeysAndBeepKeysKeepTheLineAndInsertMode) {
  // Function keys, the Ctrl/Alt navigation keys, Ctrl+Tab and Alt+Enter, and a few Alt
  // combinations are expected to be silent. The other keys listed, including Up, Down, PgUp and
  // most Alt combinations, beep.
  const std::vector<QuietKeyCase> cases = {
      {"F1", ext(scan::kF1), false},
      {"F10", ext(scan::kF10), false},
      {"F11", ext(scan::kF11), false},
      {"F12", ext(scan::kF12), false},
      {"Up", ext(scan::kUp), true},
      {"Down", ext(scan::kDown), true},
      {"Ctrl+Home", ext(scan::kCtrlHome), true},
      {"PgUp", ext(scan::kPgUp), true},
      {"PgDn", ext(scan::kPgDn), true},
      {"grey PgDn", PcKey{ch::kGreyKey, scan::kPgDn}, true},
      {"Ctrl+PgUp", ext(scan::kCtrlPgUp), true},
      {"Ctrl+PgDn", ext(scan::kCtrlPgDn), true},
      {"Shift+Tab", ext(scan::kTab), true},
      {"Ctrl+PrtSc", ext(scan::kCtrlPrtSc), true},
      {"Alt+Q", ext(16), true},
      {"Alt+P", ext(25), true},
      {"Alt+A", ext(30), true},
      {"Alt+L", ext(38), true},
      {"Alt+Z", ext(44), true},
      {"Alt+M", ext(50), true},
      {"Alt+1", ext(scan::kAlt1), true},
      {"Alt+=", ext(131), true},
      {"Shift+F1", ext(scan::kShiftF1), true},
      {"Ctrl+F1", ext(scan::kCtrlF1), true},
      {"Alt+F10", ext(113), true},
      {"Shift+F11", ext(scan::kShiftF11), true},
      {"Alt+F12", ext(scan::kAltF12), true},
      {"Ctrl+G", ctrl('G'), true},
      {"Ctrl+L", ctrl('L'), true},
      {"Ctrl+^", chr(30), true},
      {"Ctrl+_", chr(31), true},
      {"Ctrl+2", ext(3), true},
      {"Ctrl+Up", ext(scan::kCtrlUp), false},
      {"Ctrl+Down", ext(scan::kCtrlDown), false},
      {"Ctrl+Ins", ext(scan::kCtrlIns), false},
      {"Ctrl+Del", ext(scan::kCtrlDel), false},
      {"Ctrl+Tab", ext(scan::kCtrlTab), false},
      {"Alt+Left", ext(scan::kAltLeft), false},
      {"Alt+Home", ext(scan::kAltHome), false},
      {"Alt+;", ext(39), false},
      {"Alt+Enter", ext(scan::kEnter), false},
  };
  // Each key meets the same state, "abc" with the cursor at 2 in insert mode. That way any change
  // to the text, cursor, mode or legend would show.
  for (const QuietKeyCase& c : cases) {
    LineState state;
    tone::start_line(state);
    type_keys(state, seq({"abc", kLeft, kIns}));
    // Fed alone with nothing waiting, so no batch flush can hide or cause a change.
    const LineEffects fx = tone::feed_key(state, c.key, false);
    EXPECT_EQ(state.text(), "abc") << c.name;
    EXPECT_EQ(state.cursor, 2u) << c.name;
    EXPECT_TRUE(state.insert_mode) << c.name << " must not end insert mode";
    EXPECT_EQ(fx.beeps, c.beeps ? 1 : 0) << c.name;
    EXPECT_FALSE(fx.text_changed()) << c.name;
    EXPECT_FALSE(fx.cursor_moved) << c.name;
    EXPECT_EQ(fx.legend_toggles, 0) << c.name;
  }
}

TEST(LineEditKeys, AcceptAndBreakEndTheLine) {
  struct Case {
    const char* name;
    PcKey key;
    LineOutcome outcome;
    // Whether insert mode is still on after the key: the accepting keys turn it off, while Break
    // leaves it on.
    bool insert_after;
  };
  const Case cases[] = {
      {"Enter", kEnter, LineOutcome::Accepted, false},
      {"Ctrl+M", ctrl('M'), LineOutcome::Accepted, false},
      {"Ctrl+C", ctrl('C'), LineOutcome::Break, true},
      {"Ctrl+Break", kCtrlBreak, LineOutcome::Break, true},
  };
  for (const Case& c : cases) {
    LineState state;
    tone::start_line(state);
    // Leaves the cursor at 0 in insert mode, so the check shows that the whole line is kept, not
    // just the part before the cursor.
    type_keys(state, seq({"44", kHome, kIns}));
    const LineEffects fx = tone::feed_key(state, c.key, false);
    EXPECT_EQ(fx.outcome, c.outcome) << c.name;
    EXPECT_EQ(state.text(), "44") << c.name << ": the whole line, wherever the cursor is";
    EXPECT_EQ(state.insert_mode, c.insert_after) << c.name;
    EXPECT_EQ(fx.beeps, 0) << c.name;
  }
}

// Ctrl+T only counts a legend toggle. It leaves the text, the mode and the change flags alone.
TEST(LineEditKeys, CtrlTTogglesTheLegendOnly) {
  LineState state;
  tone::start_line(state);
  type_keys(state, seq({"ab", kIns}));
  const LineEffects fx = tone::feed_key(state, ctrl('T'), false);
  EXPECT_EQ(fx.legend_toggles, 1);
  EXPECT_EQ(state.text(), "ab");
  EXPECT_TRUE(state.insert_mode);
  EXPECT_FALSE(fx.text_changed());
}

// The state is typed into before start_line, so this shows a used line is reset: text empty,
// cursor 0, replace mode and a zero byte at index 0.
TEST(LineEditKeys, StartLineEmptiesTheLineAndEndsInsert) {
  LineState state;
  type_keys(state, seq({"abc", kIns}));
  tone::start_line(state);
  EXPECT_EQ(state.text(), "");
  EXPECT_EQ(state.cursor, 0u);
  EXPECT_FALSE(state.insert_mode);
  EXPECT_EQ(state.line_buffer[0], 0);
}

// What the drawing is told: the first changed position, a moved cursor, a changed mode.
TEST(LineEditKeys, EffectsNameTheFirstChangedPosition) {
  struct Case {
    const char* name;
    std::vector<PcKey> before;
    PcKey key;
    // The first line index whose contents changed, or kUnchanged when the text did not change.
    std::size_t changed_from;
    bool cursor_moved;
    bool mode_changed;
  };
  // Worked cases: Backspace at the start deletes under the cursor, so the change starts at 0 but
  // the cursor stays put. Esc from cursor 2 changes from 0 and moves the cursor. Ctrl+End from 2
  // cuts the line from 2. Home in insert mode moves the cursor and changes the mode without
  // touching the text.
  const std::vector<Case> cases = {
      {"typing at the end", seq({"abc"}), chr('d'), 3, true, false},
      {"inserting in the middle", seq({"abc", kLeft, kLeft, kIns}), chr('x'), 1, true, false},
      {"Backspace in the middle", seq({"abc", kLeft}), kBackspace, 1, true, false},
      {"Backspace at the start", seq({"abc", kHome}), kBackspace, 0, false, false},
      {"Del", seq({"abc", kLeft}), kDel, 2, false, false},
      {"Ctrl+End", seq({"abc", kLeft}), kCtrlEnd, 2, false, false},
      {"Esc", seq({"abc", kLeft}), kEsc, 0, true, false},
      {"Tab", seq({"ab"}), kTab, 2, true, false},
      {"Left only moves", seq({"abc"}), kLeft, tone::kUnchanged, true, false},
      {"Home in insert mode", seq({"abc", kIns}), kHome, tone::kUnchanged, true, true},
      {"Ins", seq({"abc"}), kIns, tone::kUnchanged, false, true},
      {"Del at the end", seq({"abc"}), kDel, tone::kUnchanged, false, false},
      {"refused character", seq({std::string(255, 'a')}), chr('b'), tone::kUnchanged, false,
       false},
  };
  for (const Case& c : cases) {
    LineState state;
    tone::start_line(state);
    type_keys(state, c.before);
    const LineEffects fx = tone::feed_key(state, c.key, false);
    EXPECT_EQ(fx.changed_from, c.changed_from) << c.name;
    EXPECT_EQ(fx.cursor_moved, c.cursor_moved) << c.name;
    EXPECT_EQ(fx.mode_changed, c.mode_changed) << c.name;
  }
}

// Characters that arrive while further keys wait are gathered and put in with one step.
TEST(LineEditKeysBatch, CharactersWaitInTheBatchWhileKeysWait) {
  LineState state;
  tone::start_line(state);
  // True as the third argument says more keys are waiting, so the character is held in the batch
  // and the line text stays as it was.
  EXPECT_FALSE(tone::feed_key(state, chr('4'), true).text_changed());
  EXPECT_FALSE(tone::feed_key(state, chr('4'), true).text_changed());
  EXPECT_EQ(state.text(), "");
  EXPECT_EQ(state.batch_length, 2u);
  // With nothing more waiting, the held "44" and this "0" go in together in one step starting at
  // 0, and the batch empties.
  const LineEffects fx = tone::feed_key(state, chr('0'), false);
  EXPECT_EQ(state.text(), "440");
  EXPECT_EQ(fx.changed_from, 0u);
  EXPECT_EQ(state.batch_length, 0u);
}

TEST(LineEditKeysBatch, SeventeenthCharacterPutsTheFirstSixteen) {
  LineState state;
  tone::start_line(state);
  // Sixteen characters fill the batch without touching the line.
  for (int i = 0; i < 16; ++i) tone::feed_key(state, chr('a'), true);
  EXPECT_EQ(state.length, 0u);
  // The 17th character puts the 16 held ones onto the line and starts a new batch holding only
  // itself, so a batch never exceeds 16 characters.
  const LineEffects fx = tone::feed_key(state, chr('b'), true);
  EXPECT_EQ(state.text(), std::string(16, 'a'));
  EXPECT_EQ(fx.changed_from, 0u);
  EXPECT_EQ(state.batch_length, 1u);
}

TEST(LineEditKeysBatch, EditingKeysAndEnterPutTheBatchFirst) {
  struct Case {
    const char* name;
    PcKey key;
    std::string text;
    std::size_t cursor;
    LineOutcome outcome;
  };
  // With "ab" held and the line empty, each key first puts the batch in, giving "ab" with the
  // cursor at 2, and then acts. Left moves the cursor to 1, Backspace removes 'b', and Up beeps
  // but still flushes the batch.
  const Case cases[] = {
      {"Left", kLeft, "ab", 1, LineOutcome::Editing},
      {"Backspace", kBackspace, "a", 1, LineOutcome::Editing},
      {"Enter", kEnter, "ab", 2, LineOutcome::Accepted},
      {"Ctrl+C", ctrl('C'), "ab", 2, LineOutcome::Break},
      {"Up (beeps)", ext(scan::kUp), "ab", 2, LineOutcome::Editing},
  };
  for (const Case& c : cases) {
    LineState state;
    tone::start_line(state);
    tone::feed_key(state, chr('a'), true);
    tone::feed_key(state, chr('b'), true);
    // Even with further keys waiting, any key that is not a character puts the batch in first, so
    // the change starts at 0.
    const LineEffects fx = tone::feed_key(state, c.key, true);
    EXPECT_EQ(state.text(), c.text) << c.name;
    EXPECT_EQ(state.cursor, c.cursor) << c.name;
    EXPECT_EQ(fx.outcome, c.outcome) << c.name;
    EXPECT_EQ(fx.changed_from, 0u) << c.name;
  }
}

TEST(LineEditKeysBatch, BatchThatWouldPass255IsRefusedWholeWithOneBeep) {
  LineState state;
  tone::start_line(state);
  // 250 characters typed without batching leave room for 5 more.
  type_keys(state, seq({std::string(250, 'a')}));
  LineEffects total;
  // Ten 'b's in all: 9 are held and the 10th flushes. 250 + 10 = 260 passes 255, so the whole
  // batch is dropped with one beep, not one beep per character.
  for (int i = 0; i < 9; ++i) total.merge(tone::feed_key(state, chr('b'), true));
  total.merge(tone::feed_key(state, chr('b'), false));
  EXPECT_EQ(total.beeps, 1);
  EXPECT_EQ(state.text(), std::string(250, 'a'));
  EXPECT_EQ(state.batch_length, 0u);
  // A batch that fits exactly still goes in.
  for (int i = 0; i < 4; ++i) tone::feed_key(state, chr('c'), true);
  EXPECT_EQ(tone::feed_key(state, chr('c'), false).beeps, 0);
  EXPECT_EQ(state.text(), std::string(250, 'a') + "ccccc");
}

TEST(LineEditKeysBatch, BatchInInsertModeGoesBeforeTheCursor) {
  LineState state;
  tone::start_line(state);
  // "ad", then Left puts the cursor at 1 and Ins turns insert mode on.
  type_keys(state, seq({"ad", kLeft, kIns}));
  tone::feed_key(state, chr('b'), true);
  // The flush inserts "bc" at index 1, giving "abcd", and leaves the cursor after them at 3.
  tone::feed_key(state, chr('c'), false);
  EXPECT_EQ(state.text(), "abcd");
  EXPECT_EQ(state.cursor, 3u);
}

TEST(LineEditKeysBatch, PastingTwoHundredCharactersTakesThirteenSteps) {
  LineState state;
  tone::start_line(state);
  int steps_with_change = 0;
  for (int i = 0; i < 200; ++i) {
    // i + 1 < 200 is true for every key except the last, so only the last key flushes by itself.
    const LineEffects fx = tone::feed_key(state, chr('1'), i + 1 < 200);
    if (fx.text_changed()) ++steps_with_change;
  }
  EXPECT_EQ(state.text(), std::string(200, '1'));
  // Characters 17, 33, …, 193 each flush 16 held ones, which is 12 steps covering 192 characters.
  // The final key flushes the last 8, making 13 steps, which equals (200 + 15) / 16.
  EXPECT_EQ(steps_with_change, (200 + 15) / 16);
}

}  // namespace
