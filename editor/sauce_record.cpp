/*
 * Converts between the fields and the 128-byte SAUCE layout at the offsets below. read_record
 * decodes a record found at a file's end with decode_sauce_record. write_sauce encodes with
 * build_sauce_record and then, when the file had a SAUCE record at open, lays that record's last
 * 32 bytes over the result with keep_other_tools_bytes. Because of that order, build must run
 * before keep_other_tools_bytes, or the copied bytes would be overwritten.
 */
#include "editor/sauce_record.h"

#include <cstdint>
#include <cstring>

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
constexpr std::size_t kOtherToolsAt = 96;  // from here to the end: other tools' data

}  // namespace

void decode_sauce_record(const unsigned char (&record)[kRecordSize], RecordFields& fields) {
  copy_slot_to_text(record + kIdAt, kIdLength, fields.id);
  copy_slot_to_text(record + kVersionAt, kVersionLength, fields.version);
  copy_slot_to_text(record + kTitleAt, kTitleLength, fields.title);
  copy_slot_to_text(record + kAuthorAt, kAuthorLength, fields.author);
  copy_slot_to_text(record + kGroupAt, kGroupLength, fields.group);
  copy_slot_to_text(record + kDateAt, kDateLength, fields.date);
  const unsigned char* size = record + kFileSizeAt;
  // The size bytes are little-endian. For example, bytes 10 27 00 00 (hex) give 0x2710 = 10000. A
  // top byte of 0x80 or more gives a negative filesize.
  fields.filesize = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(size[0]) | static_cast<std::uint32_t>(size[1]) << 8 |
      static_cast<std::uint32_t>(size[2]) << 16 | static_cast<std::uint32_t>(size[3]) << 24);
  format_type_byte(record[kDataTypeAt], fields.datatype);
  format_type_byte(record[kFileTypeAt], fields.filetype);
}

void build_sauce_record(RecordFields& fields, unsigned char (&record)[kRecordSize]) {
  const unsigned char data_type = parse_type_byte(fields.datatype);
  const unsigned char file_type = parse_type_byte(fields.filetype);
  // The whole record is blanked first because copy_text_to_slot writes only the text's own bytes,
  // so each shorter text is left padded with blanks.
  std::memset(record, ' ', kRecordSize);
  // sizeof fields.id is 6, so the terminator is copied too. The same holds for version, whose 3
  // bytes hold "00" and its terminator.
  std::memcpy(fields.id, "SAUCE", sizeof fields.id);
  std::memcpy(fields.version, "00", sizeof fields.version);
  copy_text_to_slot(fields.id, record + kIdAt, kIdLength);
  copy_text_to_slot(fields.version, record + kVersionAt, kVersionLength);
  copy_text_to_slot(fields.title, record + kTitleAt, kTitleLength);
  copy_text_to_slot(fields.author, record + kAuthorAt, kAuthorLength);
  copy_text_to_slot(fields.group, record + kGroupAt, kGroupLength);
  copy_text_to_slot(fields.date, record + kDateAt, kDateLength);
  // The cast keeps the bit pattern of a negative filesize, and the bytes are then stored lowest
  // first.
  const auto size = static_cast<std::uint32_t>(fields.filesize);
  for (std::size_t i = 0; i < 4; ++i) {
    record[kFileSizeAt + i] = static_cast<unsigned char>(size >> (8 * i));
  }
  record[kDataTypeAt] = data_type;
  record[kFileTypeAt] = file_type;
  // Bytes 96 to 106 become zero, and bytes 107 to 127 keep the blanks from the fill above.
  std::memset(record + kZeroedAt, 0, kZeroedLength);
}

void keep_other_tools_bytes(const unsigned char (&found)[kRecordSize],
                            unsigned char (&record)[kRecordSize]) {
  // This copies 32 bytes (128 - 96) and replaces the zeros and blanks that build_sauce_record left
  // there.
  std::memcpy(record + kOtherToolsAt, found + kOtherToolsAt, kRecordSize - kOtherToolsAt);
}

}  // namespace editor
