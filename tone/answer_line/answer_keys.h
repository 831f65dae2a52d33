// The answer line's editing rules: the key table, replace and insert mode, and the batch of
// typed characters, as plain functions over the line's state.
//
// Nothing here reads a key, writes to the terminal or waits for the speaker. Each step changes
// the state and reports what the caller has to do about it (redraw from a position, move the
// cursor, beep, show or hide the key legend, accept the line, break), so the whole key table
// runs in a test without a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keys.h"

namespace tone {

// The longest answer the line holds, in bytes.
inline constexpr std::size_t kLineMaxLength = 255;
// Typed characters gathered while further keys already wait, then put into the line in one step.
inline constexpr std::size_t kTypedBatchMax = 16;
// Tab stops every 8 characters, counted from the answer's first character (not the screen column).
inline constexpr std::size_t kTabWidth = 8;
// LineEffects::changed_from when the line's text did not change.
inline constexpr std::size_t kUnchanged = static_cast<std::size_t>(-1);

struct LineState {
  std::array<std::uint8_t, kLineMaxLength + 1> line_buffer{};  // the answer, a zero byte after it
  std::size_t length = 0;      // bytes of the answer
  std::size_t cursor = 0;      // index the next character goes to, 0..length
  bool insert_mode = false;    // typed characters go before the cursor instead of over it
  std::array<std::uint8_t, kTypedBatchMax> batch{};  // typed but not yet in the line
  std::size_t batch_length = 0;

  std::string_view text() const {
    return {reinterpret_cast<const char*>(line_buffer.data()), length};
  }
};

// What a key does, from the key table.
enum class KeyAction {
  Accept,        // Enter, Ctrl+M
  Backspace,     // Backspace, Ctrl+H
  Delete,        // Del
  Tab,           // Tab, Ctrl+I
  ToggleInsert,  // Ins, Ctrl+R
  Left,          // Left, Ctrl+]
  Right,         // Right, Ctrl+\ (a space at the end of the line)
  Home,          // Home, Ctrl+K
  End,           // End, Ctrl+N
  WordLeft,      // Ctrl+Left, Ctrl+B
  WordRight,     // Ctrl+Right, Ctrl+F
  DeleteToEnd,   // Ctrl+End, Ctrl+E
  Erase,         // Esc, Ctrl+U
  Nothing,       // Ctrl+J, Ctrl+Enter: nothing but the end of insert mode
  ToggleLegend,  // Ctrl+T
  Break,         // Ctrl+C, Ctrl+Break
  Silent,        // F1 to F12: nothing, no beep
  Beep,          // keys the table refuses with a beep
  Put,           // a character for the line
  Ignore,        // any other key without a character: nothing, no beep
};

struct KeyRule {
  KeyAction action = KeyAction::Ignore;
  bool ends_insert = false;  // insert mode goes off before the action
};

// The key table's row for a key. A key and its control character are one: Esc is 27 like
// Ctrl+[ and acts as Ctrl+U, Backspace is 8, Tab 9, Enter 13.
KeyRule key_rule(platform::PcKey key);

// The word moves step over these: 0-9, A-Z, a-z.
bool is_word_char(std::uint8_t ch);

enum class LineOutcome { Editing, Accepted, Break };

// What one step asks of the caller. Effects of several steps merge (see merge()).
struct LineEffects {
  LineOutcome outcome = LineOutcome::Editing;
  int beeps = 0;
  int legend_toggles = 0;
  std::size_t changed_from = kUnchanged;  // first index whose cell must be drawn again
  bool cursor_moved = false;
  bool mode_changed = false;  // insert_mode switched: the cursor's shape changes

  bool text_changed() const { return changed_from != kUnchanged; }
  void merge(const LineEffects& later);
};

// Every answer starts empty, with the cursor at 0 and insert mode off.
void start_line(LineState& state);

// Puts characters at the cursor as one step: inserted before it in insert mode, over the
// characters from it on otherwise (extending the line past its end); the cursor ends after
// them. When the line would pass kLineMaxLength, nothing is put and there is one beep.
LineEffects put_characters(LineState& state, std::span<const std::uint8_t> chars);

// Acts on one key as the key table says. A character key goes into the line at once; the
// typed batch is not used (feed_key() gathers characters).
LineEffects apply_key(LineState& state, platform::PcKey key);

// Puts the gathered typed characters into the line (one step), if there are any.
LineEffects flush_batch(LineState& state);

// Acts on a key as it arrives from the keyboard. A character key is gathered into the batch
// while another key already waits (`another_key_waits`); the batch goes into the line when no
// further key waits, when a 17th character comes, and before any other key is acted on.
LineEffects feed_key(LineState& state, platform::PcKey key, bool another_key_waits);

}  // namespace tone
