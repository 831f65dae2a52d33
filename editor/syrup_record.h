// The SYRUP record's bytes: the editor's smaller second record kind, at the same place in the
// file as a SAUCE record.
//
// SYRUP record (offsets from its first byte):
//     0  5  "SYRUP"                            45 10  first 10 characters of group
//     5 20  first 20 characters of title       55  1  data type
//    25 20  author                             56 72  blanks
// Texts are padded with blanks and carry no terminator. There is no version, file size, date
// or file type: reading a SYRUP record leaves those fields as they were, writing one stores
// none of them and changes none of them in memory except `id`.
#pragma once

#include "editor/record_fields.h"

namespace editor {

// Fills `id` (case kept), `title`, `author`, `group` and `datatype` from a SYRUP record.
void decode_syrup_record(const unsigned char (&record)[kRecordSize], RecordFields& fields);

// Encodes the fields into `record` and sets `id` to "SYRUP"; `version` is not touched.
void build_syrup_record(RecordFields& fields, unsigned char (&record)[kRecordSize]);

}  // namespace editor
