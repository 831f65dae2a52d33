#include "editor/syrup_record.h"

#include <cstring>

namespace editor {

namespace {

// Offsets and widths of the SYRUP record's parts. Title and group are narrower than their
// fields: the cut on writing is what keeps the slots apart.
constexpr std::size_t kIdAt = 0;
constexpr std::size_t kTitleAt = 5;
constexpr std::size_t kTitleWidth = 20;
constexpr std::size_t kAuthorAt = 25;
constexpr std::size_t kAuthorWidth = 20;
constexpr std::size_t kGroupAt = 45;
constexpr std::size_t kGroupWidth = 10;
constexpr std::size_t kDataTypeAt = 55;

}  // namespace

void decode_syrup_record(const unsigned char (&record)[kRecordSize], RecordFields& fields) {
  copy_slot_to_text(record + kIdAt, kIdLength, fields.id);
  copy_slot_to_text(record + kTitleAt, kTitleWidth, fields.title);
  copy_slot_to_text(record + kAuthorAt, kAuthorWidth, fields.author);
  copy_slot_to_text(record + kGroupAt, kGroupWidth, fields.group);
  format_type_byte(record[kDataTypeAt], fields.datatype);
}

void build_syrup_record(RecordFields& fields, unsigned char (&record)[kRecordSize]) {
  const unsigned char data_type = parse_type_byte(fields.datatype);
  std::memset(record, ' ', kRecordSize);
  std::memcpy(fields.id, "SYRUP", sizeof fields.id);
  copy_text_to_slot(fields.id, record + kIdAt, kIdLength);
  copy_text_to_slot(fields.title, record + kTitleAt, kTitleWidth);
  copy_text_to_slot(fields.author, record + kAuthorAt, kAuthorWidth);
  copy_text_to_slot(fields.group, record + kGroupAt, kGroupWidth);
  record[kDataTypeAt] = data_type;
}

}  // namespace editor
