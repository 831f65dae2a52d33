// The tone engine: a queue of tones that the timer interrupt handler `tone_tick` plays on the
// speaker while the system timer runs 32 times faster than its standard rate. Everything it does
// to the machine goes through port writes and interrupt vectors of `PcHardware`, so the same code
// runs on a stepped clock in a test and on the sound device's clock in the program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "tone/pc_hardware.h"

namespace tone {

// While a tone sounds the system timer interrupts every this many input clocks, 582.6 times a
// second: 32 fast periods to the BIOS's tick of kPitFullCount clocks.
inline constexpr std::uint32_t kClocksPerFastPeriod = 2048;

// Reload values for timer channel 0.
inline constexpr std::uint16_t kStandardReload = 0;  // 0 means 65536
inline constexpr std::uint16_t kFastReload = kClocksPerFastPeriod;

// Control word for channel 2: low then high byte, mode 3 (square wave), binary.
inline constexpr std::uint8_t kChannel2SquareWave = 0xB6;

// The pitch: divisor = 1193180 / frequency (0x1234DC, a hair under the input clock), which fits
// 16 bits from 37 Hz up. Frequency 0 gets the divisor 1193180 / 65535, far above hearing.
inline constexpr std::uint32_t kDivisorDividend = 0x1234DC;
inline constexpr std::int16_t kLowestFrequency = 37;
inline constexpr std::uint16_t kInaudibleDivisor = 18;

// A duration in system ticks becomes n = duration x 22, and a tone of n + n / 2 fast periods.
inline constexpr long double kDurationScale = 22.0L;
inline constexpr std::uint16_t kLongestCount = 65535;

// The memory block and the ring of entries in it.
inline constexpr std::size_t kBlockBytes = 256;  // 16 paragraphs from DOS
inline constexpr std::uint8_t kRingBytes = 192;
inline constexpr std::uint8_t kEntryBytes = 5;       // kind, periods (lo, hi), divisor (lo, hi)
inline constexpr std::uint8_t kRingFullAbove = 187;  // so at most 38 entries
inline constexpr std::uint8_t kToneKind = 1;

// Every 32nd fast period goes on to the earlier timer handler, so it still sees the BIOS's tick
// rate: the 8-bit divider wraps after 256 / 8 = 32 steps.
inline constexpr std::uint8_t kChainDividerAtLoad = 8;
inline constexpr std::uint8_t kChainDividerStep = 8;
static_assert(256 / kChainDividerStep == kPitFullCount / kClocksPerFastPeriod);

struct ToneEngine {
  explicit ToneEngine(PcHardware& machine) : hw(machine) {}

  PcHardware& hw;
  // From start-up to the end hook; the ring is its first kRingBytes bytes.
  std::unique_ptr<std::uint8_t[]> block;
  // Touched with interrupts off only.
  std::uint8_t read_offset = 0;
  std::uint8_t write_offset = 0;
  std::uint8_t chain_divider = kChainDividerAtLoad;  // never reset
  InterruptVector spare_vector_at_start{};            // vector 0xF0 as start-up found it
  // Read without interrupts off as well (tone_busy, tone_append's room check, the clock's
  // idle check); each read or write of one of them is one step, as a 16-bit move is on the PC.
  std::atomic<std::uint8_t> bytes_in_use{0};
  std::atomic<std::uint16_t> remaining_periods{0};  // fast periods left of the sounding tone
  std::atomic<std::uint16_t> pending_tones{0};      // kind-1 entries appended and not started
  std::atomic<std::uint8_t> timer_hooked{0};        // tone_tick serves interrupt 8
};

// What a request does, decided from its duration alone.
enum class DurationOutcome { refused, stop, nothing, tone };
struct ToneLength {
  DurationOutcome outcome;
  std::uint16_t n;  // for `tone`: 1..65535
};
ToneLength tone_length(float duration);

// Fast periods for n: n + n / 2, at most 65535.
std::uint16_t tone_periods(std::uint16_t n);
// Channel 2's reload for a frequency; none for 1..36 and negative frequencies.
std::optional<std::uint16_t> tone_divisor(std::int16_t frequency);

enum class AppendResult { done, full, bad_frequency };
AppendResult tone_append(ToneEngine& e, std::uint8_t kind, std::int16_t frequency,
                         std::uint16_t n);
// Whether a new request must still wait: yes until the sounding tone has at most one fast
// period left and at most one entry waits.
bool tone_busy(const ToneEngine& e);
void tone_start(ToneEngine& e);
void tone_stop(ToneEngine& e);
// The handler of interrupt 8 while a tone sounds; `context` is the ToneEngine.
void tone_tick(PcHardware& hw, void* context);

// Start-up hook: takes the block (ProgramError 7 when there is none), parks the earlier timer
// handler in vector 0xF0 and leaves the speaker off and the timer at its standard rate.
void tone_startup(ToneEngine& e, std::unique_ptr<std::uint8_t[]> block);
// End hook: cuts off any tone, puts the timer and vector 8 back, gives the block back, and gives
// vector 0xF0 its earlier contents.
void tone_end(ToneEngine& e);

// How a waiting request lets time pass. Each returns once the answer it waits for may have
// changed (returning early is harmless: the caller asks again); a tick handler changes it.
class ToneWait {
 public:
  // Until tone_busy may answer no.
  virtual void until_not_busy() = 0;
  // Until the ring may have room for an entry.
  virtual void until_room() = 0;

 protected:
  ~ToneWait() = default;
};

// Queues a tone of `frequency` Hz for `duration` system ticks and returns while it sounds.
// Throws ProgramError 5 for a refused duration or frequency, leaving the engine as it was.
void play_tone(ToneEngine& e, std::int16_t frequency, float duration, ToneWait& wait);

}  // namespace tone
