// The nine record fields, and the text rules both record kinds share.
//
// Every field is a zero-terminated text in a fixed buffer, one byte longer than its longest
// text, so the form can edit it in place through a pointer and the matching k*Length below.
// Texts are code page 437 bytes and are never trimmed: a decoded field keeps the blanks that
// fill its slot in the record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace editor {

// Longest text of each field, in characters (the buffers hold one more for the terminator).
inline constexpr std::size_t kIdLength = 5;
inline constexpr std::size_t kVersionLength = 2;
inline constexpr std::size_t kTitleLength = 35;
inline constexpr std::size_t kAuthorLength = 20;
inline constexpr std::size_t kGroupLength = 20;
inline constexpr std::size_t kDateLength = 8;
inline constexpr std::size_t kTypeLength = 3;  // a type byte as decimal text, 0 to 255

struct RecordFields {
  char id[kIdLength + 1] = {};             // "SAUCE"/"SYRUP" as found (case kept), "NONE"
  char version[kVersionLength + 1] = {};   // "00" for SAUCE; SYRUP has none
  std::int32_t filesize = 0;               // size without the record; low 32 bits of big sizes
  char title[kTitleLength + 1] = {};
  char author[kAuthorLength + 1] = {};
  char group[kGroupLength + 1] = {};
  char date[kDateLength + 2] = {};         // 8 characters in a 10-byte buffer
  char datatype[kTypeLength + 1] = {};     // decimal text of the data type byte
  char filetype[kTypeLength + 1] = {};     // decimal text of the file type byte
};

// Both record kinds are this long and always sit at the very end of the file.
inline constexpr std::size_t kRecordSize = 128;
// DOS end-of-file mark, written in front of a record appended to a file that had none.
inline constexpr unsigned char kEndOfFileMark = 0x1A;

// Puts the values for a file without a record into the fields; `filesize` is left alone,
// since reading the file has set it already.
void put_default_fields(RecordFields& fields);

// Type bytes as the fields hold them: the byte as decimal text without sign or leading
// zeros, and back: white space skipped, optional sign, digits (anything after them ignored,
// no digits gives 0), the low 8 bits of the number.
void format_type_byte(unsigned char value, char (&text)[kTypeLength + 1]);
unsigned char parse_type_byte(const char* text);

// Copies at most `length` bytes of a record slot into `text`, stopping at a zero byte, and
// terminates it; `text` must hold length + 1 bytes.
void copy_slot_to_text(const unsigned char* slot, std::size_t length, char* text);
// Copies the text into a record slot, cut to `length`, without a terminator; the rest of the
// slot keeps what it held (blanks, when the record was filled with them first).
void copy_text_to_slot(const char* text, unsigned char* slot, std::size_t length);

// True when the first five bytes equal `id` (given in capitals), the record's letters compared
// without regard to case.
bool record_id_matches(const unsigned char* record, const char* id);

}  // namespace editor
