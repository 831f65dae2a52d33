// How fast the form appears and how little it sends while the user types.
//
//   StartToFirstFrame       real tagliner in a pseudo-terminal: from the start of the process
//                           until the emulator shows the whole form (manual time per run).
//   BytesPerTypedCharacter  the form loop with the real renderer: bytes sent to the terminal
//                           for each character typed into a field (target: under 64), next to
//                           the first frame, which paints every cell.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <numeric>
#include <string>
#include <vector>

#include "editor/console/console.h"
#include "editor/form.h"
#include "editor/record_fields.h"
#include "platform/cell_screen.h"
#include "platform/keys.h"
#include "tests/support/pty_terminal.h"

namespace {

void StartToFirstFrame(benchmark::State& state) {
  testsupport::TempDir dir;
  const std::string path = dir.file("art.ans");
  testsupport::write_file(path, std::string(4000, 'x'));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    testsupport::PtyTerminal term({TAGLINER_PATH, path});
    // One write carries the frame, so its last value and last legend text mean all of it.
    const bool shown = term.wait_until([&] {
      return term.row_text(16).substr(14, 1) == "1" && term.contains("[ESC] Exit");
    });
    const auto end = std::chrono::steady_clock::now();
    if (!shown) {
      state.SkipWithError("the form never appeared");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    term.send("\x1b");
    term.wait_exit();
  }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Renders every frame the way the terminal device does and keeps each one's size.
class RenderingDevice : public console::ConsoleDevice {
 public:
  explicit RenderingDevice(std::deque<platform::PcKey> keys) : keys_(std::move(keys)) {}
  void present(const platform::CellScreen& frame, int bells) override {
    frame_bytes.push_back(renderer_.present(frame).size() + static_cast<std::size_t>(bells));
  }
  platform::PcKey wait_key(const platform::CellScreen&) override {
    if (keys_.empty()) return {platform::ch::kEsc, platform::scan::kEsc};
    platform::PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::vector<std::size_t> frame_bytes;

 private:
  platform::ScreenRenderer renderer_;
  std::deque<platform::PcKey> keys_;
};

void BytesPerTypedCharacter(benchmark::State& state) {
  // On the author field: 20 Backspaces empty it, 20 letters fill it, then Enter and Esc.
  constexpr int kClears = 20;
  constexpr int kTyped = 20;
  std::deque<platform::PcKey> keys{{0, platform::scan::kDown}};
  for (int i = 0; i < kClears; ++i) keys.push_back({platform::ch::kBackspace, platform::scan::kBackspace});
  for (int i = 0; i < kTyped; ++i) keys.push_back({static_cast<std::uint8_t>('a' + i), 0});
  keys.push_back({platform::ch::kCarriageReturn, platform::scan::kEnter});
  keys.push_back({platform::ch::kEsc, platform::scan::kEsc});

  double per_char = 0;
  std::size_t first_frame = 0;
  std::size_t per_move = 0;
  for (auto _ : state) {
    editor::RecordState record;
    editor::put_default_fields(record.fields);
    console::ConsoleState con;
    RenderingDevice device(keys);
    con.device = &device;
    editor::edit_sauce(con, record);
    const std::vector<std::size_t>& f = device.frame_bytes;
    // Frame i is shown before key i is read, so it shows what key i - 1 did.
    const std::size_t typed_from = 1 + 1 + kClears;
    per_char = std::accumulate(f.begin() + typed_from, f.begin() + typed_from + kTyped, 0.0) / kTyped;
    first_frame = f[0];
    per_move = f[1];
    benchmark::DoNotOptimize(f.data());
  }
  state.counters["bytes_per_char"] = per_char;
  state.counters["bytes_per_field_move"] = static_cast<double>(per_move);
  state.counters["first_frame_bytes"] = static_cast<double>(first_frame);
  if (per_char >= 64) state.SkipWithError("over 64 bytes per typed character");
}
BENCHMARK(BytesPerTypedCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
