// Taking a command-line path apart under the DOS limits and joining it again.
#include "editor/dos_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// One argument and the four parts split_dos_path must give for it, plus the string join_dos_path
// builds back from those parts; joined differs from argument wherever the split cuts a part short
// or join adds a separator.
struct SplitCase {
  const char* name;
  std::string argument;
  std::string drive;
  std::string dir;
  std::string file;
  std::string ext;
  std::string joined;
};

// k70 is longer than the 65 characters a directory keeps, so the cut falls inside the name and
// join supplies the "/"; k64 plus its "/" is exactly 65, so the cut falls on the separator and the
// "bbbbbb/" level drops out whole.
const std::string k70 = std::string(70, 'a');
const std::string k64 = std::string(64, 'a');

// Worked cuts: "abcdefghijkl.text" keeps eight name and four extension characters (dot included),
// giving "abcdefgh" and ".tex". In "archive.tar.gz" the last dot starts ".gz", and the first eight
// characters of "archive.tar" are "archive.". For "d/"+78 'e'+".ans" only the first 80 characters
// count, so ".ans" falls outside. With two leading blanks the 80 are counted after them, so ".ans"
// is kept.
const SplitCase kSplitCases[] = {
    {"plain name", "art.ans", "", "", "art", ".ans", "art.ans"},
    {"empty path", "", "", "", "", "", ""},
    {"leading blanks skipped", "   art.ans", "", "", "art", ".ans", "art.ans"},
    {"only blanks", "    ", "", "", "", "", ""},
    {"leading tab is not a blank", "\tart.ans", "", "", "\tart", ".ans", "\tart.ans"},
    {"blank inside kept", "my art.ans", "", "", "my art", ".ans", "my art.ans"},
    {"DOS drive and directory", "C:\\ART\\PIC.ANS", "C:", "\\ART\\", "PIC", ".ANS",
     "C:\\ART\\PIC.ANS"},
    {"drive without directory", "c:pic.ans", "c:", "", "pic", ".ans", "c:pic.ans"},
    {"drive alone", "C:", "C:", "", "", "", "C:"},
    {"colon not second is no drive", "ab:c.ans", "", "", "ab:c", ".ans", "ab:c.ans"},
    {"relative directories", "dir/sub/pic.ans", "", "dir/sub/", "pic", ".ans", "dir/sub/pic.ans"},
    {"absolute path", "/tmp/x/pic.ans", "", "/tmp/x/", "pic", ".ans", "/tmp/x/pic.ans"},
    {"mixed separators", "a\\b/c.ans", "", "a\\b/", "c", ".ans", "a\\b/c.ans"},
    {"twelve.four name cut to eight.three", "abcdefghijkl.text", "", "", "abcdefgh", ".tex",
     "abcdefgh.tex"},
    {"no extension", "readme", "", "", "readme", "", "readme"},
    {"dot in directory only", "dir.d/readme", "", "dir.d/", "readme", "", "dir.d/readme"},
    {"last dot makes the extension", "archive.tar.gz", "", "", "archive.", ".gz",
     "archive..gz"},
    {"trailing dot", "name.", "", "", "name", ".", "name."},
    {"dot file is all extension", ".profile", "", "", "", ".pro", ".pro"},
    {"final dot-dot is directory", "..", "", "..", "", "", "../"},
    {"final dot is directory", "art/.", "", "art/.", "", "", "art/./"},
    {"drive then dot-dot", "C:..", "C:", "..", "", "", "C:../"},
    {"three dots are a name", "...", "", "", "..", ".", "..."},
    {"wildcards kept", "pic?.a*", "", "", "pic?", ".a*", "pic?.a*"},
    {"star name", "*.ans", "", "", "*", ".ans", "*.ans"},
    {"long directory cut, separator added", k70 + "/pic.ans", "", k70.substr(0, 65),
     "pic", ".ans", k70.substr(0, 65) + "/pic.ans"},
    {"directory cut on its separator", k64 + "/bbbbbb/pic.ans", "", k64 + "/", "pic",
     ".ans", k64 + "/pic.ans"},
    {"only 80 characters considered", "d/" + std::string(78, 'e') + ".ans", "", "d/",
     "eeeeeeee", "", "d/eeeeeeee"},
    {"80 counted after the blanks", "  " + std::string(76, 'f') + ".ans", "", "",
     "ffffffff", ".ans", "ffffffff.ans"},
};

// SCOPED_TRACE tags every failure with the case name, since all cases run in this one test.
TEST(DosPath, SplitsAndJoinsEachCase) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    const editor::DosPath parts = editor::split_dos_path(c.argument.c_str());
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.dir, c.dir);
    EXPECT_EQ(parts.file, c.file);
    EXPECT_EQ(parts.ext, c.ext);
    // Join is fed the parts split just returned, so each case also checks that the cut parts
    // round-trip into a usable path.
    EXPECT_EQ(editor::join_dos_path(parts), c.joined);
  }
}

// A null argument behaves like an empty string, with no crash and nothing joined.
TEST(DosPath, MissingArgumentIsAnEmptyPath) {
  EXPECT_EQ(editor::join_dos_path(editor::split_dos_path(nullptr)), "");
}

// The parts are filled by hand here because split always keeps the dot in ext; snprintf with
// sizeof keeps each write inside the fixed arrays.
TEST(DosPath, JoinAddsTheDotAnExtensionLacks) {
  editor::DosPath parts;
  std::snprintf(parts.file, sizeof parts.file, "pic");
  std::snprintf(parts.ext, sizeof parts.ext, "ans");
  EXPECT_EQ(editor::join_dos_path(parts), "pic.ans");
}

}  // namespace
