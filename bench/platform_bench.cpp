// What the screen renderer sends: a full 80x25 repaint against an update in which one cell
// changed. The byte counts are the figures that matter on a slow link; the target is under
// 32 bytes for a one-character change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/cell_screen.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// A frame like an editor form: box lines, text and two colours.
platform::CellScreen form_like_frame() {
  platform::CellScreen frame(kColumns, kRows);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const bool border = row == 0 || row == kRows - 1 || column == 0 || column == kColumns - 1;
      frame.at(column, row) = {static_cast<std::uint8_t>(border ? 0xCD : 'a' + (column + row) % 26),
                               static_cast<std::uint8_t>(border ? 0x1F : 0x07)};
    }
  }
  return frame;
}

void BM_FullRepaint(benchmark::State& state) {
  const platform::CellScreen frame = form_like_frame();
  platform::ScreenRenderer renderer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    const std::string out = renderer.present(frame);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaint);

void BM_OneCellChanged(benchmark::State& state) {
  platform::CellScreen frame = form_like_frame();
  frame.cursor_shape = platform::CursorShape::Underline;
  frame.cursor_column = 14;
  frame.cursor_row = 11;
  platform::ScreenRenderer renderer;
  renderer.present(frame);
  std::size_t total = 0;
  std::size_t largest = 0;
  std::int64_t step = 0;
  for (auto _ : state) {
    // One cell somewhere on the screen flips between two glyphs in two colours, away from
    // the cursor, which has to come back afterwards: every update moves, recolours, draws.
    const int n = static_cast<int>((step * 37) % (kColumns * kRows));
    platform::Cell& cell = frame.at(n % kColumns, n / kColumns);
    cell = cell.attr == 0x70 ? platform::Cell{'x', 0x4E} : platform::Cell{0xB2, 0x70};
    const std::string out = renderer.present(frame);
    total += out.size();
    largest = std::max(largest, out.size());
    benchmark::DoNotOptimize(out.data());
    ++step;
  }
  state.counters["bytes"] = static_cast<double>(total) / static_cast<double>(std::max<std::int64_t>(step, 1));
  state.counters["largest_bytes"] = static_cast<double>(largest);
}
BENCHMARK(BM_OneCellChanged);

}  // namespace

BENCHMARK_MAIN();
