// The one file a run tags, and everything done to it: opening it for update, reading its last
// 128 bytes, placing a record at its end, forcing the record to the disk and putting the file
// back when a write fails. Nothing else in the editor touches the file; the byte layouts of the
// two record kinds are in sauce_record.h and syrup_record.h.
#pragma once

#include <cstdint>

#include "editor/record_fields.h"

namespace editor {

struct RecordState {
  RecordFields fields;
  // The file's last 128 bytes when it was opened (zeros for a shorter file): the record found
  // there, when new_sauce is 0.
  unsigned char record_at_open[kRecordSize] = {};
  int fd = -1;                     // the file, open for reading and writing
  int new_sauce = 0;               // 1: no record at start, so a write appends
  std::int64_t size_at_start = 0;  // the file's real size when the run began
};

// Opens an existing regular file for update. Fails (false, nothing kept open) when it is
// missing, cannot be opened for writing, is read-only, or is not a regular file.
bool open_record_file(RecordState& state, const char* filename);
void close_record_file(RecordState& state);

// Reads the file's size and its last 128 bytes into `record_at_open` and decodes a SAUCE or
// SYRUP record found there. Returns 0 when a record was decoded into the fields; 1 when the
// file has none, in which case `filesize` holds the file's size (its low 32 bits) and the
// other fields are left as they were. Sets `size_at_start`; needs the file open.
int read_record(RecordState& state);

// What a run does before the form: opens the file for update and reads its record, or puts the
// default fields in for a file that has none (`filesize` keeps the size read_record found).
// False, with nothing open and the state as it was, when the file cannot be opened.
bool load_record_file(RecordState& state, const char* filename);

// Builds a SAUCE record and writes it at the file's end: over the old record, or behind a
// 0x1A byte when the file had none at start; every write of a run lands in the same place.
// When the file had a SAUCE record at open, its bytes 96 to 127 (other tools' type
// information, comment count, flags and font name) go into every SAUCE record the run writes.
// Returns true once the record has reached the disk. On false the fields and the file are as
// they were (a part-way append is cut off again).
//
// That place is always computed from the size at start and `new_sauce`, never from the file's
// size now; a file whose size is no longer one the run itself could have left is not written
// at all, so a file changed by someone else is never written in its middle.
[[nodiscard]] bool write_sauce(RecordState& state);

// The same for a SYRUP record: same place, same outcome and the same promise on false.
[[nodiscard]] bool write_syrup(RecordState& state);

}  // namespace editor
