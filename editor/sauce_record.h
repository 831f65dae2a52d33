// The SAUCE record's bytes: decoding one into the fields and encoding the fields into one.
//
// SAUCE record as this editor writes it (offsets from its first byte, numbers little-endian):
//     0  5  "SAUCE"            42 20 author            90  4 file size without the record
//     5  2  "00"               62 20 group             94  1 data type    95  1 file type
//     7 35  title              82  8 date              96 11 zero bytes  107 21 blanks
// Texts are padded with blanks and carry no terminator. Bytes 96 to 127 are where other tools
// keep type information, the comment count, flags and a font name; the fields have no place for
// them, so a record built from the fields alone has zeros and blanks there, and a rewrite of a
// record that had them takes them over with keep_other_tools_bytes.
#pragma once

#include "editor/record_fields.h"

namespace editor {

// Fills the fields from a SAUCE record (ID and version as found, case kept).
void decode_sauce_record(const unsigned char (&record)[kRecordSize], RecordFields& fields);

// Encodes the fields into `record` and sets `id` to "SAUCE" and `version` to "00".
void build_sauce_record(RecordFields& fields, unsigned char (&record)[kRecordSize]);

// Copies bytes 96 to 127 of the SAUCE record `found` into `record`.
void keep_other_tools_bytes(const unsigned char (&found)[kRecordSize],
                            unsigned char (&record)[kRecordSize]);

}  // namespace editor
