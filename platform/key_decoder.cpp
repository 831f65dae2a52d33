#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/key_sequences.h"
#include "platform/key_table.h"
#include "platform/keys.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char kEsc = '\x1b';
// Longest run of parameter bytes taken as one sequence; a longer one is garbage whose tail is
// eaten up to its final byte.
constexpr std::size_t kMaxSequenceBytes = 32;

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }

struct Parse {
  bool complete = false;   // false: a valid start that needs more bytes
  std::size_t length = 0;  // bytes consumed when complete
  std::optional<PcKey> key;
  std::optional<std::pair<int, int>> report;
  bool over_long = false;  // the sequence goes on past what was consumed
};

Parse need_more() { return {}; }
Parse consumed(std::size_t length, std::optional<PcKey> key = std::nullopt) {
  return {true, length, key, std::nullopt, false};
}

// A single byte that is not part of a sequence.
PcKey key_for_byte(std::uint8_t byte) {
  if (byte == 127 || byte == 8) return {8, scan::kBackspace};  // Backspace, either convention
  return key_for_char(byte);
}

// xterm's modifier parameter is 1 + the modifier bits.
std::uint8_t modifiers_from_parameter(int parameter) {
  return parameter >= 2 ? static_cast<std::uint8_t>((parameter - 1) & 0x0F) : 0;
}

// Numbers of a parameter string ("1;5"); an empty field is -1. Nothing when the string holds
// anything but digits and semicolons (private markers, colon sub-parameters).
std::optional<std::vector<int>> split_parameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  int value = -1;
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(value);
      value = -1;
    } else if (is_digit(static_cast<unsigned char>(c))) {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) value = 9999;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value);
  return numbers;
}

std::optional<PcKey> lookup(std::string_view canonical, std::uint8_t modifiers, bool modified,
                            KeyDialect dialect) {
  const auto match = find_key_sequence(canonical, dialect, modified);
  if (!match) return std::nullopt;
  return pc_key(match->key, static_cast<std::uint8_t>(match->modifiers | modifiers));
}

// SS3 (Esc O), optionally with a modifier before the final byte (older xterm: Esc O 5 P).
Parse parse_ss3(std::string_view in, KeyDialect dialect, std::uint8_t extra_modifiers) {
  std::size_t i = 2;
  while (i < in.size() && (is_digit(static_cast<unsigned char>(in[i])) || in[i] == ';')) ++i;
  if (i == in.size()) return i - 2 > kMaxSequenceBytes ? consumed(i) : need_more();
  const auto final_byte = static_cast<unsigned char>(in[i]);
  if (!is_final(final_byte)) return consumed(i);  // broken off: drop what came before
  const auto parameters = split_parameters(in.substr(2, i - 2));
  std::uint8_t modifiers = 0;
  if (parameters && !parameters->empty()) modifiers = modifiers_from_parameter(parameters->back());
  const std::string canonical{kEsc, 'O', static_cast<char>(final_byte)};
  return consumed(i + 1, lookup(canonical, static_cast<std::uint8_t>(modifiers | extra_modifiers),
                                modifiers != 0, dialect));
}

// What a complete CSI sequence means.
Parse interpret_csi(std::size_t length, std::string_view parameter_text,
                    std::string_view intermediates, unsigned char final_byte, KeyDialect dialect,
                    bool expect_report, std::uint8_t extra_modifiers) {
  Parse result = consumed(length);
  if (!intermediates.empty()) return result;
  const auto numbers = split_parameters(parameter_text);
  if (!numbers) return result;
  if (expect_report && final_byte == 'R' && numbers->size() == 2) {
    result.report = std::pair{std::max((*numbers)[0], 1), std::max((*numbers)[1], 1)};
    return result;
  }
  std::uint8_t modifiers = 0;
  bool modified = false;
  std::string canonical{kEsc, '['};
  switch (final_byte) {
    case '~': case '^': case '$': case '@': {
      if (numbers->empty() || numbers->size() > 2 || (*numbers)[0] < 0) return result;
      if (numbers->size() == 2) {
        if (final_byte != '~') return result;
        modifiers = modifiers_from_parameter((*numbers)[1]);
        modified = true;
      }
      // rxvt marks its modified editing and function keys by the last byte.
      if (final_byte == '^') modifiers |= mods::kCtrl;
      if (final_byte == '$') modifiers |= mods::kShift;
      if (final_byte == '@') modifiers |= mods::kCtrl | mods::kShift;
      canonical += std::to_string((*numbers)[0]);
      canonical += '~';
      break;
    }
    default:
      if (numbers->size() == 2) {
        if ((*numbers)[0] > 1) return result;
        modifiers = modifiers_from_parameter((*numbers)[1]);
        modified = true;
      } else if (!numbers->empty()) {
        return result;
      }
      canonical += static_cast<char>(final_byte);
  }
  result.key = lookup(canonical, static_cast<std::uint8_t>(modifiers | extra_modifiers), modified,
                      dialect);
  return result;
}

// CSI (Esc [): parameters, intermediates, a final byte; and the Linux console's Esc [ [ X.
Parse parse_csi(std::string_view in, KeyDialect dialect, bool expect_report,
                std::uint8_t extra_modifiers) {
  if (in.size() == 2) return need_more();
  if (in[2] == '[') {
    if (in.size() == 3) return need_more();
    if (!is_final(static_cast<unsigned char>(in[3]))) return consumed(3);
    return consumed(4, lookup(in.substr(0, 4), extra_modifiers, false, dialect));
  }
  std::size_t i = 2;
  while (i < in.size() && is_parameter(static_cast<unsigned char>(in[i]))) ++i;
  const std::size_t parameters_end = i;
  if (i - 2 > kMaxSequenceBytes) {
    Parse result = consumed(i);
    result.over_long = true;
    return result;
  }
  // rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
  if (i < in.size() && in[i] == '$' && parameters_end > 2) {
    return interpret_csi(i + 1, in.substr(2, parameters_end - 2), {}, '$', dialect,
                         expect_report, extra_modifiers);
  }
  while (i < in.size() && is_intermediate(static_cast<unsigned char>(in[i]))) ++i;
  if (i == in.size()) return need_more();
  const auto final_byte = static_cast<unsigned char>(in[i]);
  if (!is_final(final_byte)) return consumed(i);  // broken off: drop what came before
  const std::size_t length = i + 1;
  // An X10 mouse report carries three raw bytes after CSI M.
  if (final_byte == 'M' && length == 3) {
    return in.size() < length + 3 ? need_more() : consumed(length + 3);
  }
  return interpret_csi(length, in.substr(2, parameters_end - 2),
                       in.substr(parameters_end, i - parameters_end), final_byte, dialect,
                       expect_report, extra_modifiers);
}

// A CSI or SS3 sequence at the start of `in` (Esc and '[' or 'O').
Parse parse_sequence(std::string_view in, KeyDialect dialect, bool expect_report,
                     std::uint8_t extra_modifiers = 0) {
  return in[1] == 'O' ? parse_ss3(in, dialect, extra_modifiers)
                      : parse_csi(in, dialect, expect_report, extra_modifiers);
}

// One key (or one swallowed sequence) at the start of `in`.
Parse parse_one(std::string_view in, KeyDialect dialect, bool expect_report,
                bool not_a_terminal) {
  const auto first = static_cast<unsigned char>(in[0]);
  if (first != kEsc) {
    if (first < 0x80) return consumed(1, key_for_byte(first));
    const Utf8Step step = decode_utf8(in);
    if (step.status == Utf8Step::Status::Incomplete) return need_more();
    if (step.status == Utf8Step::Status::Invalid) return consumed(1);
    // A character beyond ASCII has no key of its own: on a PC it is typed with Alt and the
    // keypad, which gives scan code 0 (also for the glyphs of the control range).
    const auto code = unicode_to_cp437(step.ch);
    return consumed(step.length, code ? std::optional{PcKey{*code, 0}} : std::nullopt);
  }
  if (in.size() == 1) return need_more();
  const auto second = static_cast<unsigned char>(in[1]);
  if (second == '[' || second == 'O') return parse_sequence(in, dialect, expect_report);
  if (second == kEsc) {
    // Esc Esc [ is rxvt's Alt with a key's sequence; any other Esc Esc is two Esc keys. A
    // script means two keys by it every time.
    if (not_a_terminal) return consumed(1, PcKey{27, scan::kEsc});
    if (in.size() == 2) return need_more();
    if (in[2] != '[' && in[2] != 'O') return consumed(1, PcKey{27, scan::kEsc});
    Parse inner = parse_sequence(in.substr(1), dialect, false, mods::kAlt);
    if (inner.complete) inner.length += 1;
    return inner;
  }
  if (second >= 0x80) return consumed(1, PcKey{27, scan::kEsc});
  return consumed(2, alt_key_for_char(second));
}

}  // namespace

void KeyDecoder::feed(const std::uint8_t* data, std::size_t size) {
  pending_.append(reinterpret_cast<const char*>(data), size);
  decode_pending(false);
}

void KeyDecoder::timeout() {
  decode_pending(true);
  skipping_tail_ = false;
}

bool KeyDecoder::incomplete() const { return !pending_.empty() || skipping_tail_; }

void KeyDecoder::reset() {
  pending_.clear();
  keys_.clear();
  report_.reset();
  skipping_tail_ = false;
  after_carriage_return_ = false;
}

std::optional<std::pair<int, int>> KeyDecoder::take_cursor_report() {
  auto report = report_;
  report_.reset();
  return report;
}

PcKey KeyDecoder::pop() {
  if (keys_.empty()) return {};
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::decode_pending(bool flush) {
  const std::string_view all = pending_;
  std::size_t pos = 0;
  while (pos < all.size()) {
    if (skipping_tail_) {
      const auto b = static_cast<unsigned char>(all[pos]);
      if (is_parameter(b) || is_intermediate(b)) {
        ++pos;
        continue;
      }
      skipping_tail_ = false;
      if (is_final(b)) {
        ++pos;
        continue;
      }
    }
    const std::string_view rest = all.substr(pos);
    if (not_a_terminal_ && rest[0] == '\n') {
      if (!after_carriage_return_) keys_.push_back(key_for_char(ch::kCarriageReturn));
      after_carriage_return_ = false;
      ++pos;
      continue;
    }
    const Parse parse = parse_one(rest, dialect_, expect_report_, not_a_terminal_);
    if (parse.complete) {
      after_carriage_return_ = rest[0] == '\r';
      if (parse.key) keys_.push_back(*parse.key);
      if (parse.report) report_ = parse.report;
      skipping_tail_ = parse.over_long;
      pos += parse.length;
      continue;
    }
    if (!flush) break;
    // The wait is over and nothing completed what is held.
    after_carriage_return_ = false;
    if (rest[0] != kEsc) {
      pos = all.size();  // the start of a UTF-8 character whose rest never came
    } else if (rest.size() == 1 || rest[1] == kEsc) {
      keys_.push_back({27, scan::kEsc});
      pos += 1;
    } else if (rest.size() == 2) {
      keys_.push_back(alt_key_for_char(static_cast<std::uint8_t>(rest[1])));  // Alt+[ or Alt+O
      pos += 2;
    } else {
      pos = all.size();  // an unfinished sequence
    }
  }
  pending_.erase(0, pos);
}

}  // namespace platform
