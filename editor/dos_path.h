// DOS path rules: a path is taken apart into drive, directory, name and extension, each cut
// to its DOS limit, and joined again into the name the file is opened and reported under.
//
// Splitting skips blanks at the start and considers at most 80 characters. "\" and "/" both
// separate directories (on Linux a backslash is a file-name character, but the rules still
// split there). A final component "." or ".." is all directory. Wildcards stay as typed. In
// the common case the joined name is the argument itself.
#pragma once

#include <cstddef>
#include <string>

namespace editor {

// Longest text of each part, in characters.
inline constexpr std::size_t kDriveLength = 2;      // letter and colon
inline constexpr std::size_t kDirLength = 65;       // up to and including the last separator
inline constexpr std::size_t kNameLength = 8;
inline constexpr std::size_t kExtLength = 4;        // the dot and three characters
inline constexpr std::size_t kPathConsidered = 80;  // characters of the argument looked at

struct DosPath {
  char drive[kDriveLength + 1] = {};
  char dir[kDirLength + 1] = {};
  char file[kNameLength + 1] = {};
  char ext[kExtLength + 1] = {};
};

// `path` may be null, which counts as an empty path.
DosPath split_dos_path(const char* path);

// Drive, directory, name, extension. A directory that does not end in a separator (it was
// cut, or it is a final "." or "..") gets a "/" so the name stays apart from it; an
// extension without its dot gets one.
std::string join_dos_path(const DosPath& parts);

}  // namespace editor
