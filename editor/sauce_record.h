// The SAUCE record: finding a record at the end of the file, decoding it, building one from
// the fields, and placing a record of either kind in the file.
//
// SAUCE record as this editor writes it (offsets from its first byte, numbers little-endian):
//     0  5  "SAUCE"            42 20 author            90  4 file size without the record
//     5  2  "00"               62 20 group             94  1 data type    95  1 file type
//     7 35  title              82  8 date              96 11 zero bytes  107 21 blanks
// Texts are padded with blanks and carry no terminator. What other tools keep in bytes 96 to
// 127 (type information, comment count, flags, font name) is neither read nor kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/record_fields.h"

namespace editor {

// Reads the file's size and its last 128 bytes into `state.sauce` and decodes a SAUCE or
// SYRUP record found there. Returns 0 when a record was decoded into the fields; 1 when the
// file has none, in which case `filesize` holds the file's size (its low 32 bits) and the
// other fields are left as they were. Sets `size_at_start`; needs the file open.
int read_sauce(RecordState& state);

// What a run does before the form: opens the file for update and reads its record, or puts the
// default fields in for a file that has none (`filesize` keeps the size read_sauce found).
// False, with nothing open and the state as it was, when the file cannot be opened.
bool load_record_file(RecordState& state, const char* filename);

// Fills the fields from a SAUCE record (ID and version as found, case kept).
void decode_sauce_record(const unsigned char (&record)[kRecordSize], RecordFields& fields);

// Encodes the fields into `record` and sets `id` to "SAUCE" and `version` to "00".
void build_sauce_record(RecordFields& fields, unsigned char (&record)[kRecordSize]);

// Builds a SAUCE record and writes it at the file's end: over the old record, or behind a
// 0x1A byte when the file had none at start; every write of a run lands in the same place.
// Returns true once the record has reached the disk. On false the fields, `state.sauce` and
// the file are as they were (a part-way append is cut off again).
[[nodiscard]] bool write_sauce(RecordState& state);

// What write_sauce and write_syrup share: `build` encodes a copy of the fields (so a failed
// write leaves the fields and the ID the form shows alone), and the record goes to the place
// write_sauce describes. That place is always computed from the size at start and
// `new_sauce`, never from the file's size now; a file whose size is no longer one the run
// itself could have left is not written at all, so a file changed by someone else is never
// written in its middle.
using BuildRecord = void (*)(RecordFields& fields, unsigned char (&record)[kRecordSize]);
[[nodiscard]] bool write_record(RecordState& state, BuildRecord build);

}  // namespace editor
