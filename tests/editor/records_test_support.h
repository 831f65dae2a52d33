// Helpers for the record tests: a scratch folder per test, whole-file reads and writes, records
// laid out by hand, and opening a file the way a run does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/record_fields.h"
#include "editor/record_file.h"
#include "tests/support/pty_terminal.h"

namespace records_test {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with everything in it.
using ScratchDir = testsupport::TempDir;

inline Bytes read_bytes(const std::string& path) {
  const std::string text = testsupport::read_file(path);
  return Bytes(text.begin(), text.end());
}

inline void write_bytes(const std::string& path, const Bytes& bytes) {
  testsupport::write_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// `count` bytes of art-like content that holds no record: every byte value but the IDs'.
inline Bytes filler(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + 3) % 251);
  return bytes;
}

inline Bytes last_record(const Bytes& file) {
  return Bytes(file.end() - static_cast<std::ptrdiff_t>(editor::kRecordSize), file.end());
}

inline std::uint32_t size_field(const Bytes& record) {
  return static_cast<std::uint32_t>(record[90]) | static_cast<std::uint32_t>(record[91]) << 8 |
         static_cast<std::uint32_t>(record[92]) << 16 | static_cast<std::uint32_t>(record[93]) << 24;
}

inline void put(Bytes& record, std::size_t at, const std::string& text) {
  std::memcpy(record.data() + at, text.data(), text.size());
}

// A SAUCE record laid out by hand, byte by byte, as this editor writes it.
inline Bytes sauce_bytes(const std::string& title, const std::string& author,
                         const std::string& group, const std::string& date, std::uint32_t size,
                         unsigned char data_type, unsigned char file_type,
                         const std::string& id = "SAUCE") {
  Bytes record(128, ' ');
  put(record, 0, id);
  put(record, 5, "00");
  put(record, 7, title);
  put(record, 42, author);
  put(record, 62, group);
  put(record, 82, date);
  for (int i = 0; i < 4; ++i) record[90 + i] = static_cast<unsigned char>(size >> (8 * i));
  record[94] = data_type;
  record[95] = file_type;
  std::memset(record.data() + 96, 0, 11);
  return record;
}

inline Bytes syrup_bytes(const std::string& title, const std::string& author,
                         const std::string& group, unsigned char data_type,
                         const std::string& id = "SYRUP") {
  Bytes record(128, ' ');
  put(record, 0, id);
  put(record, 5, title);
  put(record, 25, author);
  put(record, 45, group);
  record[55] = data_type;
  return record;
}

// Opens and reads a file as a run does before the form: read, and defaults for no record.
inline void open_like_a_run(editor::RecordState& state, const std::string& path) {
  ASSERT_TRUE(editor::load_record_file(state, path.c_str())) << path;
}

// A tagged file of the given content: content, 0x1A, and the record (128 bytes).
inline Bytes tagged(const Bytes& content, const Bytes& record) {
  Bytes file = content;
  file.push_back(editor::kEndOfFileMark);
  file.insert(file.end(), record.begin(), record.end());
  return file;
}

}  // namespace records_test
