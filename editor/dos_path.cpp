/*
 * Takes a DOS-style path apart into four fixed-size, zero-terminated parts and joins them back.
 * split_dos_path skips leading blanks, caps the text at kPathConsidered, takes "X:" as the drive,
 * cuts at the last separator and then at the name's last dot; put_cut copies each part, cut to its
 * buffer. join_dos_path puts the parts back, adding the separator and dot a cut part lacks.
 */
#include "editor/dos_path.h"

#include <cstring>
#include <string_view>

namespace editor {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

template <std::size_t N>
void put_cut(char (&part)[N], std::string_view text) {
  // N - 1 leaves room for the terminator: an 11-character name put into file[9] keeps its first 8.
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memcpy(part, text.data(), n);  // an empty view may have no data at all
  part[n] = '\0';
}

}  // namespace

DosPath split_dos_path(const char* path) {
  DosPath parts;
  std::string_view rest = path != nullptr ? path : "";
  const std::size_t first = rest.find_first_not_of(' ');
  rest.remove_prefix(first == std::string_view::npos ? rest.size() : first);
  rest = rest.substr(0, kPathConsidered);

  // Only the second character is checked: "C:\TXT\A.ANS" gives drive "C:" and leaves "\TXT\A.ANS".
  if (rest.size() >= 2 && rest[1] == ':') {
    put_cut(parts.drive, rest.substr(0, 2));
    rest.remove_prefix(2);
  }

  // Stays 0 when there is no separator, so the whole rest is the name.
  std::size_t name_start = 0;
  for (std::size_t i = rest.size(); i > 0; --i) {
    if (is_separator(rest[i - 1])) {
      name_start = i;
      break;
    }
  }
  std::string_view dir = rest.substr(0, name_start);
  std::string_view last = rest.substr(name_start);
  if (last == "." || last == "..") {
    dir = rest;
    last = {};
  }
  // The last dot splits: "A.B.ANS" gives name "A.B" and extension ".ANS", which keeps its dot;
  // ".X" gives an empty name.
  const std::size_t dot = last.rfind('.');
  const std::string_view name = dot == std::string_view::npos ? last : last.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : last.substr(dot);

  put_cut(parts.dir, dir);
  put_cut(parts.file, name);
  put_cut(parts.ext, ext);
  return parts;
}

std::string join_dos_path(const DosPath& parts) {
  std::string joined;
  if (parts.drive[0] != '\0') {
    joined += parts.drive[0];
    joined += ':';
  }
  const std::size_t dir_length = std::strlen(parts.dir);
  joined += parts.dir;
  // "/" rather than the DOS backslash: on Linux only "/" separates, so this keeps a name
  // that follows a cut directory (or a final "..") a separate component.
  if (dir_length > 0 && !is_separator(parts.dir[dir_length - 1])) joined += '/';
  joined += parts.file;
  if (parts.ext[0] != '\0' && parts.ext[0] != '.') joined += '.';
  joined += parts.ext;
  return joined;
}

}  // namespace editor
