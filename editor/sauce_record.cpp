#include "editor/sauce_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "editor/syrup_record.h"

namespace editor {

namespace {

// Offsets and widths of the SAUCE record's parts (see the header for the whole layout).
constexpr std::size_t kIdAt = 0;
constexpr std::size_t kVersionAt = 5;
constexpr std::size_t kTitleAt = 7;
constexpr std::size_t kAuthorAt = 42;
constexpr std::size_t kGroupAt = 62;
constexpr std::size_t kDateAt = 82;
constexpr std::size_t kFileSizeAt = 90;  // 4 bytes, little-endian
constexpr std::size_t kDataTypeAt = 94;
constexpr std::size_t kFileTypeAt = 95;
constexpr std::size_t kZeroedAt = 96;    // the 11 bytes up to 106 are written as zero,
constexpr std::size_t kZeroedLength = 11;  // the 21 after them stay blank

// A size the file cannot have: set when the size or the last bytes could not be read, so
// that no record is ever placed from a guess.
constexpr std::int64_t kSizeUnknown = -1;

// Repeats a positioned read or write until every byte is through (short transfers, EINTR).
template <typename Byte, typename Transfer>
bool transfer_all(Transfer transfer, int fd, Byte* bytes, std::size_t count,
                  std::int64_t offset) {
  while (count > 0) {
    const ssize_t n = transfer(fd, bytes, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool pread_all(int fd, unsigned char* bytes, std::size_t count, std::int64_t offset) {
  return transfer_all(::pread, fd, bytes, count, offset);
}

bool pwrite_all(int fd, const unsigned char* bytes, std::size_t count, std::int64_t offset) {
  return transfer_all(::pwrite, fd, bytes, count, offset);
}

std::int32_t low_32_bits(std::int64_t size) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
}

// Where a record goes: behind the old size with an end-of-file mark for a file that had no
// record at start, else over the last 128 bytes it had.
struct RecordPlace {
  std::int64_t offset;       // where the written bytes begin
  bool with_end_of_file;     // a 0x1A byte goes in front of the record
};

RecordPlace record_place(const RecordState& state) {
  if (state.new_sauce != 0) return {state.size_at_start, true};
  return {state.size_at_start - static_cast<std::int64_t>(kRecordSize), false};
}

// Writes `record` at its place and forces it to the disk; on false the file is as it was.
bool place_record(const RecordState& state, const unsigned char (&record)[kRecordSize]) {
  const RecordPlace place = record_place(state);
  if (state.fd < 0 || state.size_at_start == kSizeUnknown || place.offset < 0) return false;

  unsigned char bytes[1 + kRecordSize];
  std::size_t count = 0;
  if (place.with_end_of_file) bytes[count++] = kEndOfFileMark;
  std::memcpy(bytes + count, record, kRecordSize);
  count += kRecordSize;
  const std::int64_t end = place.offset + static_cast<std::int64_t>(count);

  // The run itself can only have left the size found at start or, after an append, that
  // size with its record behind it. Any other size means the file changed under us, and
  // the place would no longer be its end.
  struct stat info {};
  if (::fstat(state.fd, &info) != 0) return false;
  const std::int64_t before = info.st_size;
  if (before != state.size_at_start && before != end) return false;

  // Bytes about to be overwritten are kept so that a failed write can put them back.
  unsigned char old[sizeof bytes];
  const auto kept = static_cast<std::size_t>(
      std::clamp<std::int64_t>(before - place.offset, 0, static_cast<std::int64_t>(count)));
  if (kept > 0 && !pread_all(state.fd, old, kept, place.offset)) return false;

  // Synced before it counts as written, so a record shown as written survives a kill or a
  // power loss right after.
  if (pwrite_all(state.fd, bytes, count, place.offset) && ::fdatasync(state.fd) == 0) {
    return true;
  }
  if (kept > 0) (void)pwrite_all(state.fd, old, kept, place.offset);
  (void)::ftruncate(state.fd, before);
  (void)::fdatasync(state.fd);
  return false;
}

}  // namespace

int read_sauce(RecordState& state) {
  std::memset(state.sauce, 0, sizeof state.sauce);
  struct stat info {};
  if (::fstat(state.fd, &info) != 0) {
    state.size_at_start = kSizeUnknown;
    state.fields.filesize = 0;
    return 1;
  }
  const std::int64_t size = info.st_size;
  state.size_at_start = size;
  // Only the last 128 bytes are read, however large the file; a shorter file has no record.
  if (size >= static_cast<std::int64_t>(kRecordSize)) {
    unsigned char last[kRecordSize];
    if (pread_all(state.fd, last, kRecordSize, size - static_cast<std::int64_t>(kRecordSize))) {
      std::memcpy(state.sauce, last, kRecordSize);
    } else {
      state.size_at_start = kSizeUnknown;
    }
  }
  if (record_id_matches(state.sauce, "SAUCE")) {
    decode_sauce_record(state.sauce, state.fields);
    return 0;
  }
  if (record_id_matches(state.sauce, "SYRUP")) {
    decode_syrup_record(state.sauce, state.fields);
    return 0;
  }
  state.fields.filesize = low_32_bits(size);
  return 1;
}

bool load_record_file(RecordState& state, const char* filename) {
  if (!open_record_file(state, filename)) return false;
  state.new_sauce = read_sauce(state);
  if (state.new_sauce != 0) put_default_fields(state.fields);
  return true;
}

void decode_sauce_record(const unsigned char (&record)[kRecordSize], RecordFields& fields) {
  copy_slot_to_text(record + kIdAt, kIdLength, fields.id);
  copy_slot_to_text(record + kVersionAt, kVersionLength, fields.version);
  copy_slot_to_text(record + kTitleAt, kTitleLength, fields.title);
  copy_slot_to_text(record + kAuthorAt, kAuthorLength, fields.author);
  copy_slot_to_text(record + kGroupAt, kGroupLength, fields.group);
  copy_slot_to_text(record + kDateAt, kDateLength, fields.date);
  const unsigned char* size = record + kFileSizeAt;
  fields.filesize = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(size[0]) | static_cast<std::uint32_t>(size[1]) << 8 |
      static_cast<std::uint32_t>(size[2]) << 16 | static_cast<std::uint32_t>(size[3]) << 24);
  format_type_byte(record[kDataTypeAt], fields.datatype);
  format_type_byte(record[kFileTypeAt], fields.filetype);
}

void build_sauce_record(RecordFields& fields, unsigned char (&record)[kRecordSize]) {
  const unsigned char data_type = parse_type_byte(fields.datatype);
  const unsigned char file_type = parse_type_byte(fields.filetype);
  std::memset(record, ' ', kRecordSize);
  std::memcpy(fields.id, "SAUCE", sizeof fields.id);
  std::memcpy(fields.version, "00", sizeof fields.version);
  copy_text_to_slot(fields.id, record + kIdAt, kIdLength);
  copy_text_to_slot(fields.version, record + kVersionAt, kVersionLength);
  copy_text_to_slot(fields.title, record + kTitleAt, kTitleLength);
  copy_text_to_slot(fields.author, record + kAuthorAt, kAuthorLength);
  copy_text_to_slot(fields.group, record + kGroupAt, kGroupLength);
  copy_text_to_slot(fields.date, record + kDateAt, kDateLength);
  const auto size = static_cast<std::uint32_t>(fields.filesize);
  for (std::size_t i = 0; i < 4; ++i) {
    record[kFileSizeAt + i] = static_cast<unsigned char>(size >> (8 * i));
  }
  record[kDataTypeAt] = data_type;
  record[kFileTypeAt] = file_type;
  std::memset(record + kZeroedAt, 0, kZeroedLength);
}

bool write_sauce(RecordState& state) { return write_record(state, build_sauce_record); }

bool write_record(RecordState& state, BuildRecord build) {
  RecordFields fields = state.fields;
  unsigned char record[kRecordSize];
  build(fields, record);
  if (!place_record(state, record)) return false;
  state.fields = fields;
  std::memcpy(state.sauce, record, kRecordSize);
  return true;
}

}  // namespace editor
