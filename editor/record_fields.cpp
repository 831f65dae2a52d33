#include "editor/record_fields.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace editor {

namespace {

// Our own title for a file that has none yet; the slot allows 35 characters.
constexpr const char kDefaultTitle[] = "Untitled";
static_assert(sizeof(kDefaultTitle) - 1 <= kTitleLength);

template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

// The DOS read-only attribute has no twin for the superuser, whom the kernel lets write any
// file; a file without a single write permission bit counts as read-only for everyone.
bool is_read_only(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool open_record_file(RecordState& state, const char* filename) {
  // O_NONBLOCK keeps the open itself from waiting on a FIFO or a device; O_NOCTTY keeps a
  // terminal named by mistake from becoming ours. Only a regular file is kept.
  const int fd = ::open(filename, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !is_read_only(info);
  const int flags = usable ? ::fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return false;
  }
  state.fd = fd;
  return true;
}

void close_record_file(RecordState& state) {
  if (state.fd >= 0) ::close(state.fd);
  state.fd = -1;
}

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
  for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + static_cast<unsigned>(*p - '0')) & 0xFFu;
  if (negative) value = (0x100u - value) & 0xFFu;
  return static_cast<unsigned char>(value);
}

void copy_slot_to_text(const unsigned char* slot, std::size_t length, char* text) {
  std::size_t n = 0;
  while (n < length && slot[n] != 0) {
    text[n] = static_cast<char>(slot[n]);
    ++n;
  }
  text[n] = '\0';
}

void copy_text_to_slot(const char* text, unsigned char* slot, std::size_t length) {
  std::memcpy(slot, text, ::strnlen(text, length));
}

bool record_id_matches(const unsigned char* record, const char* id) {
  for (std::size_t i = 0; i < kIdLength; ++i) {
    unsigned char c = record[i];
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c != static_cast<unsigned char>(id[i])) return false;
  }
  return true;
}

}  // namespace editor
