#include "editor/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "editor/sauce_record.h"
#include "editor/syrup_record.h"

namespace editor {

namespace {

// A size the file cannot have: set when the size or the last bytes could not be read, so
// that no record is ever placed from a guess.
constexpr std::int64_t kSizeUnknown = -1;

// The DOS read-only attribute has no twin for the superuser, whom the kernel lets write any
// file; a file without a single write permission bit counts as read-only for everyone.
bool is_read_only(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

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

FileIdentity identity_of(const struct stat& info) {
  return {info.st_dev,          info.st_ino,           info.st_size,
          info.st_mtim.tv_sec,  info.st_mtim.tv_nsec, info.st_ctim.tv_sec,
          info.st_ctim.tv_nsec};
}

// The file as the run itself has just left it, so the next write can tell our own changes from
// anyone else's.
void note_identity(RecordState& state) {
  struct stat info {};
  state.identity = ::fstat(state.fd, &info) == 0 ? identity_of(info) : FileIdentity{};
}

// Writes `record` at its place and forces it to the disk; on false the file is as it was.
bool place_record(RecordState& state, const unsigned char (&record)[kRecordSize]) {
  const RecordPlace place = record_place(state);
  if (state.fd < 0 || state.size_at_start == kSizeUnknown || place.offset < 0) return false;

  unsigned char bytes[1 + kRecordSize];
  std::size_t count = 0;
  if (place.with_end_of_file) bytes[count++] = kEndOfFileMark;
  std::memcpy(bytes + count, record, kRecordSize);
  count += kRecordSize;

  // The path must still name the file the run opened, as the run last left it: another
  // inode (replaced by a rename, say), another size or other times mean someone else has
  // changed it, and a record written now could land in a deleted file or on their bytes. The
  // run itself only ever leaves the size found at start or that size with its record behind
  // it, so an unchanged file also has the place computed above at its end.
  struct stat info {};
  if (::stat(state.path.c_str(), &info) != 0 || !(identity_of(info) == state.identity)) {
    return false;
  }
  const std::int64_t before = info.st_size;

  // Bytes about to be overwritten are kept so that a failed write can put them back.
  unsigned char old[sizeof bytes];
  const auto kept = static_cast<std::size_t>(
      std::clamp<std::int64_t>(before - place.offset, 0, static_cast<std::int64_t>(count)));
  if (kept > 0 && !pread_all(state.fd, old, kept, place.offset)) return false;

  // Synced before it counts as written, so a record shown as written survives a kill or a
  // power loss right after. A refused write (file-size limit, full disk, quota, I/O error)
  // may have put part of the record in: the old bytes go back and the file is cut to its old
  // size, which needs no room.
  const bool written =
      pwrite_all(state.fd, bytes, count, place.offset) && ::fdatasync(state.fd) == 0;
  if (!written) {
    if (kept > 0) (void)pwrite_all(state.fd, old, kept, place.offset);
    (void)::ftruncate(state.fd, before);
    (void)::fdatasync(state.fd);
  }
  note_identity(state);
  return written;
}

// Places a record encoded from a copy of the fields; only once it is written do the fields take
// the encoder's changes (ID, version), so a failed write leaves the form showing what it did.
bool commit_record(RecordState& state, const RecordFields& encoded,
                   const unsigned char (&record)[kRecordSize]) {
  if (!place_record(state, record)) return false;
  state.fields = encoded;
  return true;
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
  state.path = filename;
  state.identity = identity_of(info);
  return true;
}

void close_record_file(RecordState& state) {
  if (state.fd >= 0) ::close(state.fd);
  state.fd = -1;
}

int read_record(RecordState& state) {
  std::memset(state.record_at_open, 0, sizeof state.record_at_open);
  struct stat info {};
  if (::fstat(state.fd, &info) != 0) {
    state.size_at_start = kSizeUnknown;
    state.fields.filesize = 0;
    return 1;
  }
  const std::int64_t size = info.st_size;
  state.size_at_start = size;
  state.identity = identity_of(info);
  // Only the last 128 bytes are read, however large the file; a shorter file has no record.
  if (size >= static_cast<std::int64_t>(kRecordSize)) {
    unsigned char last[kRecordSize];
    if (pread_all(state.fd, last, kRecordSize, size - static_cast<std::int64_t>(kRecordSize))) {
      std::memcpy(state.record_at_open, last, kRecordSize);
    } else {
      state.size_at_start = kSizeUnknown;
    }
  }
  if (record_id_matches(state.record_at_open, "SAUCE")) {
    decode_sauce_record(state.record_at_open, state.fields);
    return 0;
  }
  if (record_id_matches(state.record_at_open, "SYRUP")) {
    decode_syrup_record(state.record_at_open, state.fields);
    return 0;
  }
  state.fields.filesize = low_32_bits(size);
  return 1;
}

bool load_record_file(RecordState& state, const char* filename) {
  if (!open_record_file(state, filename)) return false;
  state.new_sauce = read_record(state);
  if (state.new_sauce != 0) put_default_fields(state.fields);
  return true;
}

bool write_sauce(RecordState& state) {
  RecordFields fields = state.fields;
  unsigned char record[kRecordSize];
  build_sauce_record(fields, record);
  // What other tools stored in the record found at open stays, however often the run writes
  // and whatever kind it wrote in between.
  if (state.new_sauce == 0 && record_id_matches(state.record_at_open, "SAUCE")) {
    keep_other_tools_bytes(state.record_at_open, record);
  }
  return commit_record(state, fields, record);
}

bool write_syrup(RecordState& state) {
  RecordFields fields = state.fields;
  unsigned char record[kRecordSize];
  build_syrup_record(fields, record);
  return commit_record(state, fields, record);
}

}  // namespace editor
