// The one file a run tags, and everything done to it: opening it for update, reading its last
// 128 bytes, placing a record at its end, forcing the record to the disk and putting the file
// back when a write fails. Nothing else in the editor touches the file; the byte layouts of the
// two record kinds are in sauce_record.h and syrup_record.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "editor/record_fields.h"

namespace editor {

// Which file, and in what state: device and inode, size, and the times of the last change to
// its bytes and of the last change of any kind (which no other program can set back).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  time_t modified_seconds = 0;
  long modified_nanoseconds = 0;
  time_t changed_seconds = 0;
  long changed_nanoseconds = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct RecordState {
  RecordFields fields;
  // The file's last 128 bytes when it was opened (zeros for a shorter file): the record found
  // there, when new_sauce is 0.
  unsigned char record_at_open[kRecordSize] = {};
  int fd = -1;                     // the file, open for reading and writing
  int new_sauce = 0;               // 1: no record at start, so a write appends
  std::int64_t size_at_start = 0;  // the file's real size when the run began
  std::string path;                // the name it was opened by, looked up again before a write
  FileIdentity identity;           // the file as opened, or as the run's last write left it
};

// Opens an existing regular file for update and notes its identity. Fails (false, nothing kept
// open) when it is missing, cannot be opened for writing, is read-only, or is not a regular
// file.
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
// size now. Before writing, the path is looked up once more: when it no longer names the same
// file (device, inode) with the size and times the run last saw, nothing is written, so a file
// changed or replaced by someone else is never written over. After each write, succeeded or
// rolled back, the identity is taken again, so the run's own writes never count as a change.
[[nodiscard]] bool write_sauce(RecordState& state);

// The same for a SYRUP record: same place, same outcome and the same promise on false.
[[nodiscard]] bool write_syrup(RecordState& state);

}  // namespace editor
