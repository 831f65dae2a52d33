/*
 * Fills the fields for a file without a record, turns type bytes into decimal text and back,
 * copies text between zero-terminated field buffers and fixed-width record slots, and checks a
 * record's five-byte ID. The SAUCE and SYRUP encoders and decoders use the slot copies and
 * type-byte conversions for each field they move.
 */
#include "editor/record_fields.h"

#include <cstdio>
#include <cstring>

namespace editor {

namespace {

// Our own title for a file that has none yet; the slot allows 35 characters.
constexpr const char kDefaultTitle[] = "Untitled";
static_assert(sizeof(kDefaultTitle) - 1 <= kTitleLength);

template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
  // snprintf writes at most N - 1 characters and always terminates, so a default longer than its
  // buffer is cut instead of overrunning it.
  std::snprintf(field, N, "%s", text);
}

}  // namespace

void put_default_fields(RecordFields& fields) {
  set_text(fields.id, "NONE");
  set_text(fields.version, "00");
  set_text(fields.title, kDefaultTitle);
  set_text(fields.author, "GRINDLE [EC/Vexa]");
  set_text(fields.group, "Ember Circle");
  set_text(fields.date, "19951101");
  set_text(fields.datatype, "1");
  set_text(fields.filetype, "1");
}

void format_type_byte(unsigned char value, char (&text)[kTypeLength + 1]) {
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
}

unsigned char parse_type_byte(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Only the low 8 bits survive, so the digits are folded in modulo 256 and no text,
  // however long, can overflow.
  unsigned value = 0;
  // For "300", the value goes 3, then 30, then 300 & 0xFF = 44, which is 300 modulo 256.
  for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + static_cast<unsigned>(*p - '0')) & 0xFFu;
  // For "-1", this gives 0x100 - 1 = 255. For "-0", it gives 0x100 & 0xFF = 0.
  if (negative) value = (0x100u - value) & 0xFFu;
  return static_cast<unsigned char>(value);
}

void copy_slot_to_text(const unsigned char* slot, std::size_t length, char* text) {
  std::size_t n = 0;
  // The copy stops at the first zero byte or after `length` bytes, whichever comes first; blanks
  // padding the slot are copied like any other byte.
  while (n < length && slot[n] != 0) {
    text[n] = static_cast<char>(slot[n]);
    ++n;
  }
  text[n] = '\0';
}

void copy_text_to_slot(const char* text, unsigned char* slot, std::size_t length) {
  // strnlen caps the count at `length`, so a longer text is cut and no terminator reaches the
  // slot.
  std::memcpy(slot, text, ::strnlen(text, length));
}

bool record_id_matches(const unsigned char* record, const char* id) {
  for (std::size_t i = 0; i < kIdLength; ++i) {
    unsigned char c = record[i];
    // Only the record's bytes are folded to capitals, so "sauce" in a file matches the capital ID.
    // Exactly five bytes are always read.
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c != static_cast<unsigned char>(id[i])) return false;
  }
  return true;
}

}  // namespace editor
