// Helpers for the record tests: a scratch folder per test, whole-file reads and writes, and
// opening a file the way a run does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/record_fields.h"
#include "editor/sauce_record.h"

namespace records_test {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "records-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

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

// Opens and reads a file as a run does before the form: read, and defaults for no record.
inline void open_like_a_run(editor::RecordState& state, const std::string& path) {
  ASSERT_TRUE(editor::open_record_file(state, path.c_str())) << path;
  state.new_sauce = editor::read_sauce(state);
  if (state.new_sauce != 0) editor::put_default_fields(state.fields);
}

// A tagged file of the given content: content, 0x1A, and the record (128 bytes).
inline Bytes tagged(const Bytes& content, const Bytes& record) {
  Bytes file = content;
  file.push_back(editor::kEndOfFileMark);
  file.insert(file.end(), record.begin(), record.end());
  return file;
}

}  // namespace records_test
