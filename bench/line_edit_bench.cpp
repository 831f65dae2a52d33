// What the answer line costs on the terminal: redraws and bytes for a paste of 200 characters
// (gathered 16 at a time, so about 200 / 16 redraws), and bytes for one key typed at the end,
// in the middle, or deleted in the middle of answers of growing length. Bytes for a key at the
// end must not grow with the answer; in the middle they grow with the part after the cursor.
#include <benchmark/benchmark.h>

#include <string>

#include "tone/answer_line/answer_keys.h"
#include "tone/answer_line/answer_view.h"
#include "tone/byte_sink.h"
#include "tone/screen_window.h"
#include "tone/texts.h"

namespace {

using platform::PcKey;

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Counts the bytes sent to the terminal.
struct CountingSink final : tone::ByteSink {
  std::size_t bytes = 0;
  void write(std::string_view b) override { bytes += b.size(); }
};

// The answer after a prompt on an emulated 80x25 screen whose bytes are only counted.
struct Answer {
  CountingSink sink;
  tone::ScreenWindow console{sink};
  tone::LineState line;
  tone::AnswerView view;
  const std::size_t& bytes = sink.bytes;
  unsigned long redraws = 0;  // keys after which anything was drawn

  Answer() {
    console.start({kColumns, kRows}, std::pair{1, 10});
    console.print_text(tone::texts::kTonePrompt);
    tone::start_line(line);
    tone::begin_view(view, console);
  }
  void key(PcKey k, bool more_waiting) {
    const std::size_t before = bytes;
    tone::show_step(view, console, line, tone::feed_key(line, k, more_waiting));
    if (bytes != before) ++redraws;
  }
  void type(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) key(PcKey{'5', 0}, false);
  }
};

void BM_PasteTwoHundredCharacters(benchmark::State& state) {
  unsigned long redraws = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    Answer a;
    const std::size_t start_bytes = a.bytes;
    for (int i = 0; i < 200; ++i) a.key(PcKey{'1', 0}, i + 1 < 200);
    redraws = a.redraws;
    bytes = a.bytes - start_bytes;
    benchmark::DoNotOptimize(a.line.length);
  }
  state.counters["redraws"] = static_cast<double>(redraws);
  state.counters["redraws_target"] = (200.0 + 15) / 16;
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PasteTwoHundredCharacters);

// One key on an answer of state.range(0) characters: 0 types at the end, 1 types in the middle
// (insert mode), 2 deletes in the middle.
void BM_OneKey(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const int where = static_cast<int>(state.range(1));
  Answer a;
  a.type(length);
  if (where != 0) {
    for (std::size_t i = 0; i < length / 2; ++i) a.key(PcKey{0, platform::scan::kLeft}, false);
    if (where == 1) a.key(PcKey{0, platform::scan::kIns}, false);
  }
  std::size_t per_key = 0;
  for (auto _ : state) {
    const std::size_t before = a.bytes;
    if (where == 2) {
      a.key(PcKey{0, platform::scan::kDel}, false);
      per_key = a.bytes - before;
      state.PauseTiming();
      a.key(PcKey{0, platform::scan::kIns}, false);  // put the character back, uncounted
      a.key(PcKey{'5', 0}, false);
      a.key(PcKey{0, platform::scan::kIns}, false);
      a.key(PcKey{0, platform::scan::kLeft}, false);
      state.ResumeTiming();
    } else {
      a.key(PcKey{'5', 0}, false);
      per_key = a.bytes - before;
      state.PauseTiming();
      a.key(PcKey{platform::ch::kBackspace, platform::scan::kBackspace}, false);  // back to the same length
      state.ResumeTiming();
    }
  }
  state.counters["bytes_per_key"] = static_cast<double>(per_key);
  state.counters["cells_after_cursor"] = static_cast<double>(where == 0 ? 0 : length - length / 2);
}
BENCHMARK(BM_OneKey)
    ->ArgNames({"length", "where"})
    ->ArgsProduct({{10, 100, 250}, {0, 1, 2}});

}  // namespace

BENCHMARK_MAIN();
