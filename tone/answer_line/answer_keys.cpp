/*
 * Turns PC keys into edits of a LineState and reports what changed in LineEffects, so the caller
 * can redraw from changed_from, move the cursor, beep or toggle the legend. key_rule chooses a
 * KeyRule from the character, or from the scan code for extended keys; apply_key clears insert
 * mode when the rule says so and runs the action through act. put_characters is the path by which
 * characters enter the buffer. feed_key gathers plain characters in state.batch while further keys
 * wait and flush_batch puts them in with one call; start_line resets a line before editing.
 */
#include "tone/answer_line/answer_keys.h"

#include <algorithm>
#include <cstring>

namespace tone {

namespace {

using platform::PcKey;
namespace ch = platform::ch;
namespace scan = platform::scan;

// ends_insert set means apply_key turns insert mode off before the action runs.
constexpr KeyRule rule(KeyAction action, bool ends_insert = false) { return {action, ends_insert}; }

// Both bounds inclusive.
bool in(std::uint8_t v, std::uint8_t lo, std::uint8_t hi) { return v >= lo && v <= hi; }

// Control characters with a meaning of their own; the rest from 1 to 31 are put as glyphs.
KeyRule rule_for_character(std::uint8_t character) {
  switch (character) {
    case ch::kCarriageReturn: return rule(KeyAction::Accept, true);
    case ch::kBackspace: return rule(KeyAction::Backspace);
    case ch::kTab: return rule(KeyAction::Tab);
    case ch::kCtrlR: return rule(KeyAction::ToggleInsert);
    case ch::kCtrlRightBracket: return rule(KeyAction::Left, true);
    case ch::kCtrlBackslash: return rule(KeyAction::Right, true);
    case ch::kCtrlK: return rule(KeyAction::Home, true);
    case ch::kCtrlN: return rule(KeyAction::End, true);
    case ch::kCtrlB: return rule(KeyAction::WordLeft, true);
    case ch::kCtrlF: return rule(KeyAction::WordRight, true);
    case ch::kCtrlE: return rule(KeyAction::DeleteToEnd, true);
    case ch::kEsc:
    case ch::kCtrlU: return rule(KeyAction::Erase, true);
    // A line feed reaching the table changes nothing but insert mode.
    case ch::kLineFeed: return rule(KeyAction::Nothing, true);
    case ch::kCtrlT: return rule(KeyAction::ToggleLegend);
    case ch::kCtrlC: return rule(KeyAction::Break);
    case ch::kBell:
    case ch::kCtrlL:
    case ch::kCtrlCaret:
    // Esc and Ctrl+U above both erase the line; these four only beep.
    case ch::kCtrlUnderscore: return rule(KeyAction::Beep);
    default: return rule(KeyAction::Put);
  }
}

KeyRule rule_for_extended(std::uint8_t code) {
  switch (code) {
    case scan::kCtrlBreak: return rule(KeyAction::Break);
    case scan::kIns: return rule(KeyAction::ToggleInsert);
    case scan::kDel: return rule(KeyAction::Delete);
    case scan::kLeft: return rule(KeyAction::Left, true);
    case scan::kRight: return rule(KeyAction::Right, true);
    case scan::kHome: return rule(KeyAction::Home, true);
    case scan::kEnd: return rule(KeyAction::End, true);
    case scan::kCtrlLeft: return rule(KeyAction::WordLeft, true);
    case scan::kCtrlRight: return rule(KeyAction::WordRight, true);
    case scan::kCtrlEnd: return rule(KeyAction::DeleteToEnd, true);
    case scan::kF11:
    case scan::kF12: return rule(KeyAction::Silent);
    case scan::kUp:
    case scan::kDown:
    case scan::kCtrlHome:
    case scan::kPgUp:
    case scan::kPgDn:
    case scan::kCtrlPgUp:
    case scan::kCtrlPgDn:
    case scan::kTab:  // Shift+Tab
    case scan::kCtrlPrtSc:
    case scan::kCtrl2: return rule(KeyAction::Beep);
    default: break;
  }
  // F1 to F10 do nothing and make no sound.
  if (in(code, scan::kF1, scan::kF10)) return rule(KeyAction::Silent);
  // Shift, Ctrl and Alt with F1 to F12.
  if (in(code, scan::kShiftF1, scan::kAltF10) || in(code, scan::kShiftF11, scan::kAltF12)) {
    return rule(KeyAction::Beep);
  }
  // Alt with a letter, a digit, - or =.
  if (in(code, scan::kAltQ, scan::kAltP) || in(code, scan::kAltA, scan::kAltL) || in(code, scan::kAltZ, scan::kAltM) ||
      in(code, scan::kAlt1, scan::kAltEquals)) {
    return rule(KeyAction::Beep);
  }
  // Any other scan code is dropped without a beep.
  return rule(KeyAction::Ignore);
}

// Length changes go through here so the buffer stays zero-terminated at length; the buffer needs
// room for one byte past the length.
void set_length(LineState& state, std::size_t length) {
  state.length = length;
  state.line_buffer[length] = 0;
}

// Removes one character at `index` (which is inside the line).
void erase_at(LineState& state, std::size_t index, LineEffects& effects) {
  std::uint8_t* buf = state.line_buffer.data();
  // Shifts the tail left by one: with length 5 and index 1, the three bytes at 2 to 4 move to 1 to
  // 3.
  std::memmove(buf + index, buf + index + 1, state.length - index - 1);
  set_length(state, state.length - 1);
  // changed_from is only ever lowered, so several edits in one step redraw from the leftmost.
  effects.changed_from = std::min(effects.changed_from, index);
}

void put_char(LineState& state, std::uint8_t ch, LineEffects& effects) {
  effects.merge(put_characters(state, std::span<const std::uint8_t>(&ch, 1)));
}

// Skips the non-word characters left of the cursor, then the word before them: in "ab  cd" with
// the cursor at 4 it stops at 0.
std::size_t word_left(const LineState& state) {
  std::size_t i = state.cursor;
  while (i > 0 && !is_word_char(state.line_buffer[i - 1])) --i;
  while (i > 0 && is_word_char(state.line_buffer[i - 1])) --i;
  return i;
}

// Skips the rest of the current word, then the gap after it, landing on the next word's start: in
// "ab  cd" from 0 it stops at 4.
std::size_t word_right(const LineState& state) {
  std::size_t i = state.cursor;
  while (i < state.length && is_word_char(state.line_buffer[i])) ++i;
  while (i < state.length && !is_word_char(state.line_buffer[i])) ++i;
  return i;
}

void act(LineState& state, KeyAction action, std::uint8_t ch, LineEffects& effects) {
  switch (action) {
    case KeyAction::Accept: effects.outcome = LineOutcome::Accepted; break;
    case KeyAction::Break: effects.outcome = LineOutcome::Break; break;
    case KeyAction::Backspace:
      if (state.cursor > 0) {
        --state.cursor;
        erase_at(state, state.cursor, effects);
      } else if (state.length > 0) {
        erase_at(state, 0, effects);
      }
      break;
    case KeyAction::Delete:
      if (state.cursor < state.length) erase_at(state, state.cursor, effects);
      break;
    case KeyAction::Tab: {
      static constexpr std::array<std::uint8_t, kTabWidth> kSpaces = [] {
        std::array<std::uint8_t, kTabWidth> a{};
        a.fill(' ');
        return a;
      }();
      // Spaces up to the next tab stop: with a width of 8, a cursor at 5 gets 3 and one at 8 gets
      // a full 8; put_characters beeps and puts none if they would not fit.
      const std::size_t count = kTabWidth - state.cursor % kTabWidth;
      effects.merge(put_characters(state, std::span(kSpaces).first(count)));
      break;
    }
    case KeyAction::ToggleInsert: state.insert_mode = !state.insert_mode; break;
    case KeyAction::Left:
      if (state.cursor > 0) --state.cursor;
      break;
    case KeyAction::Right:
      if (state.cursor < state.length) {
        ++state.cursor;
      } else {
        // Right at the end of the line lengthens it by a space, moving the cursor through
        // put_char.
        put_char(state, ' ', effects);
      }
      break;
    case KeyAction::Home: state.cursor = 0; break;
    case KeyAction::End: state.cursor = state.length; break;
    case KeyAction::WordLeft: state.cursor = word_left(state); break;
    case KeyAction::WordRight: state.cursor = word_right(state); break;
    case KeyAction::DeleteToEnd:
      if (state.cursor < state.length) {
        // Recorded before set_length, as the cut starts at the cursor.
        effects.changed_from = std::min(effects.changed_from, state.cursor);
        set_length(state, state.cursor);
      }
      break;
    case KeyAction::Erase:
      // Erasing an empty line leaves changed_from alone, so nothing is redrawn.
      if (state.length > 0) effects.changed_from = 0;
      set_length(state, 0);
      state.cursor = 0;
      break;
    case KeyAction::ToggleLegend: ++effects.legend_toggles; break;
    case KeyAction::Beep: ++effects.beeps; break;
    case KeyAction::Put: put_char(state, ch, effects); break;
    case KeyAction::Nothing:
    case KeyAction::Silent:
    case KeyAction::Ignore: break;
  }
}

}  // namespace

KeyRule key_rule(PcKey key) {
  // Extended keys are those with a zero character, or the grey-key character together with a
  // nonzero scan code.
  const bool extended = key.ch == 0 || (key.ch == ch::kGreyKey && key.scan != 0);
  return extended ? rule_for_extended(key.scan) : rule_for_character(key.ch);
}

bool is_word_char(std::uint8_t ch) {
  return in(ch, '0', '9') || in(ch, 'A', 'Z') || in(ch, 'a', 'z');
}

void LineEffects::merge(const LineEffects& later) {
  // A later outcome other than Editing replaces the earlier one; counts add and changes widen.
  if (later.outcome != LineOutcome::Editing) outcome = later.outcome;
  beeps += later.beeps;
  legend_toggles += later.legend_toggles;
  changed_from = std::min(changed_from, later.changed_from);
  cursor_moved = cursor_moved || later.cursor_moved;
  mode_changed = mode_changed || later.mode_changed;
}

void start_line(LineState& state) {
  set_length(state, 0);
  state.cursor = 0;
  // Each line starts empty, in overwrite mode, with no batched characters.
  state.insert_mode = false;
  state.batch_length = 0;
}

LineEffects put_characters(LineState& state, std::span<const std::uint8_t> chars) {
  LineEffects effects;
  const std::size_t count = chars.size();
  if (count == 0) return effects;
  const std::size_t new_length =
      state.insert_mode ? state.length + count : std::max(state.length, state.cursor + count);
  // Too long: one beep, nothing written, cursor unchanged.
  if (new_length > kLineMaxLength) {
    effects.beeps = 1;
    return effects;
  }
  std::uint8_t* buf = state.line_buffer.data();
  if (state.insert_mode) {
    // Opens a gap at the cursor by moving the tail right by count.
    std::memmove(buf + state.cursor + count, buf + state.cursor, state.length - state.cursor);
  }
  std::memcpy(buf + state.cursor, chars.data(), count);
  set_length(state, new_length);
  // The change starts at the cursor as it was before the characters.
  effects.changed_from = state.cursor;
  state.cursor += count;
  effects.cursor_moved = true;
  return effects;
}

LineEffects apply_key(LineState& state, PcKey key) {
  const KeyRule key_row = key_rule(key);
  const std::size_t old_cursor = state.cursor;
  const bool old_mode = state.insert_mode;
  if (key_row.ends_insert) state.insert_mode = false;
  LineEffects effects;
  act(state, key_row.action, key.ch, effects);
  // Also true when act moved the cursor itself, by comparing with the cursor before the key.
  effects.cursor_moved = effects.cursor_moved || state.cursor != old_cursor;
  effects.mode_changed = state.insert_mode != old_mode;
  return effects;
}

LineEffects flush_batch(LineState& state) {
  const std::size_t count = state.batch_length;
  // Cleared before the put, so a batch too long for the line is dropped with a single beep.
  state.batch_length = 0;
  return put_characters(state, std::span(state.batch).first(count));
}

LineEffects feed_key(LineState& state, PcKey key, bool another_key_waits) {
  LineEffects effects;
  // Any key other than a plain character flushes the batch first, so earlier characters land
  // before it acts.
  if (key_rule(key).action != KeyAction::Put) {
    effects = flush_batch(state);
    effects.merge(apply_key(state, key));
    return effects;
  }
  // A full batch is put in before the new character is added.
  if (state.batch_length == kTypedBatchMax) effects = flush_batch(state);
  state.batch[state.batch_length++] = key.ch;
  // With no key waiting, the batch goes in now, so a single keystroke shows at once.
  if (!another_key_waits) effects.merge(flush_batch(state));
  return effects;
}

}  // namespace tone
