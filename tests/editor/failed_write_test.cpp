// A record write that fails for real: the file may not grow past a size limit (RLIMIT_FSIZE,
// set in a child process with SIGXFSZ ignored so the write reports EFBIG). The write must say
// so, leave the fields as they were and leave no part of a record in the file; once the limit
// is lifted, the next write of the same run goes through (the roll-back is not taken for a
// change by someone else).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "editor/record_file.h"
#include "records_test_support.h"

namespace {

using records_test::Bytes;

// What the child found, as its exit status.
enum ChildVerdict {
  kAsExpected = 0,
  kOpenFailed = 10,
  kWriteClaimedSuccess = 11,
  kFieldsChanged = 12,
  kRecordAtOpenChanged = 13,
  kFileChanged = 14,
  kNextWriteRefused = 15,
};

bool same_fields(const editor::RecordFields& a, const editor::RecordFields& b) {
  return std::strcmp(a.id, b.id) == 0 && std::strcmp(a.version, b.version) == 0 &&
         a.filesize == b.filesize && std::strcmp(a.title, b.title) == 0 &&
         std::strcmp(a.author, b.author) == 0 && std::strcmp(a.group, b.group) == 0 &&
         std::strcmp(a.date, b.date) == 0 && std::strcmp(a.datatype, b.datatype) == 0 &&
         std::strcmp(a.filetype, b.filetype) == 0;
}

int write_under_limit(const std::string& path, rlim_t limit, bool syrup) {
  ::signal(SIGXFSZ, SIG_IGN);
  const records_test::Bytes content = records_test::read_bytes(path);
  const rlimit fsize{limit, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) return kOpenFailed;
  editor::RecordState state;
  if (!editor::load_record_file(state, path.c_str())) return kOpenFailed;
  std::snprintf(state.fields.title, sizeof state.fields.title, "Edited title");
  const editor::RecordState before = state;
  const bool written = syrup ? editor::write_syrup(state) : editor::write_sauce(state);
  if (written) return kWriteClaimedSuccess;
  if (!same_fields(before.fields, state.fields)) return kFieldsChanged;
  if (std::memcmp(before.record_at_open, state.record_at_open, sizeof state.record_at_open) != 0) {
    return kRecordAtOpenChanged;
  }
  if (records_test::read_bytes(path) != content) return kFileChanged;
  const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &lifted) != 0) return kOpenFailed;
  const bool next = syrup ? editor::write_syrup(state) : editor::write_sauce(state);
  if (!next) return kNextWriteRefused;
  return kAsExpected;
}

TEST(FailedWrite, LeavesFieldsAndFileAsTheyWereAndTheNextWriteGoesThrough) {
  struct LimitCase {
    const char* name;
    std::size_t content_size;
    std::size_t room;  // bytes the file may still grow by
    bool syrup;
  };
  const LimitCase cases[] = {
      {"SAUCE, no room at all", 1000, 0, false},
      {"SAUCE, stops after the end-of-file mark", 1000, 1, false},
      {"SAUCE, stops part-way through the record", 1000, 60, false},
      {"SAUCE, one byte short", 1000, 128, false},
      {"SYRUP, stops part-way through the record", 1000, 60, true},
      {"SYRUP, short file", 20, 5, true},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    records_test::ScratchDir dir;
    const std::string path = dir.file("art.ans");
    const Bytes content = records_test::filler(c.content_size);
    records_test::write_bytes(path, content);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(write_under_limit(path, c.content_size + c.room, c.syrup));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kAsExpected);
    const Bytes after = records_test::read_bytes(path);
    ASSERT_EQ(after.size(), content.size() + 129);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(content.size())),
              content);
  }
}

}  // namespace
