// Finding the record costs the same for any file size: only the last 128 bytes are read.
// Compare the times of the 1 KiB and the 10 GiB (sparse) file; they should match.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

#include "editor/record_fields.h"
#include "editor/record_file.h"
#include "tests/support/pty_terminal.h"

namespace {

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;
constexpr std::int64_t kGiB = 1024 * kMiB;

// A sparse file of `size` bytes with a SAUCE record behind it, made once per size.
std::string tagged_file(std::int64_t size) {
  static std::map<std::int64_t, std::string> made;
  if (auto found = made.find(size); found != made.end()) return found->second;
  // Removed with the files in it when the program ends.
  static const testsupport::TempDir scratch;
  const std::string path = scratch.file("file-" + std::to_string(size));
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::ftruncate(fd, size) != 0) return {};
  ::close(fd);
  editor::RecordState state;
  if (!editor::open_record_file(state, path.c_str())) return {};
  state.new_sauce = editor::read_record(state);
  editor::put_default_fields(state.fields);
  const bool written = editor::write_sauce(state);
  editor::close_record_file(state);
  if (!written) return {};
  made[size] = path;
  return path;
}

void BM_ReadRecord(benchmark::State& bench) {
  const std::string path = tagged_file(bench.range(0));
  editor::RecordState state;
  if (path.empty() || !editor::open_record_file(state, path.c_str())) {
    bench.SkipWithError("could not make the file");
    return;
  }
  for (auto _ : bench) {
    benchmark::DoNotOptimize(editor::read_record(state));
  }
  editor::close_record_file(state);
}
BENCHMARK(BM_ReadRecord)->Arg(kKiB)->Arg(kMiB)->Arg(10 * kGiB);

void BM_OpenReadClose(benchmark::State& bench) {
  const std::string path = tagged_file(bench.range(0));
  if (path.empty()) {
    bench.SkipWithError("could not make the file");
    return;
  }
  for (auto _ : bench) {
    editor::RecordState state;
    editor::open_record_file(state, path.c_str());
    benchmark::DoNotOptimize(editor::read_record(state));
    editor::close_record_file(state);
  }
}
BENCHMARK(BM_OpenReadClose)->Arg(kKiB)->Arg(kMiB)->Arg(10 * kGiB);

}  // namespace

BENCHMARK_MAIN();
