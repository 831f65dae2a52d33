#include "tone/tone_engine.h"

#include <cmath>

#include "tone/program_error.h"

namespace tone {

namespace {

void mask_irq0(PcHardware& hw) {
  port_out(hw, kPortPicMask, static_cast<std::uint8_t>(port_in(hw, kPortPicMask) | kIrq0Bit));
}

void unmask_irq0(PcHardware& hw) {
  port_out(hw, kPortPicMask, static_cast<std::uint8_t>(port_in(hw, kPortPicMask) & ~kIrq0Bit));
}

std::uint8_t low_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t high_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

void ring_put(ToneEngine& e, std::uint8_t byte) {
  e.block[e.write_offset] = byte;
  if (++e.write_offset == kRingBytes) e.write_offset = 0;
}

std::uint8_t ring_take(ToneEngine& e) {
  const std::uint8_t byte = e.block[e.read_offset];
  if (++e.read_offset == kRingBytes) e.read_offset = 0;
  return byte;
}

// tone_stop without the interrupt line's masking: empties the queue, switches the speaker off,
// puts the timer vector back and the timer at its standard rate. The start-up and end hooks
// run this too.
void reset_engine(ToneEngine& e) {
  PcHardware& hw = e.hw;
  e.pending_tones = 0;
  e.remaining_periods = 0;
  e.timer_hooked = 0;
  e.read_offset = 0;
  e.write_offset = 0;
  e.bytes_in_use = 0;
  port_out(hw, kPortSpeaker,
           static_cast<std::uint8_t>(port_in(hw, kPortSpeaker) &
                                     ~(kSpeakerGateBit | kSpeakerDataBit)));
  hw.vectors[kTimerVector] = hw.vectors[kSpareVector];
  port_out(hw, kPortPitChannel0, low_byte(kStandardReload));
  port_out(hw, kPortPitChannel0, high_byte(kStandardReload));
}

}  // namespace

ToneLength tone_length(float duration) {
  if (std::signbit(duration)) return {DurationOutcome::refused, 0};
  if (duration == 0.0f) return {DurationOutcome::stop, 0};
  // Both roundings are to nearest, ties to even: the default rounding mode.
  const float whole = std::nearbyint(duration);
  // Also refuses what a conversion to a 32-bit count cannot hold (infinity, NaN, > 2^31); the
  // prompt never asks for such a duration.
  if (!(whole <= static_cast<float>(kLongestCount))) return {DurationOutcome::refused, 0};
  const long double product =
      std::nearbyint(static_cast<long double>(duration) * kDurationScale);
  const std::uint16_t n =
      product > kLongestCount ? kLongestCount : static_cast<std::uint16_t>(product);
  if (n == 0) return {DurationOutcome::nothing, 0};
  return {DurationOutcome::tone, n};
}

std::uint16_t tone_periods(std::uint16_t n) {
  const std::uint32_t periods = std::uint32_t{n} + n / 2;
  return periods > kLongestCount ? kLongestCount : static_cast<std::uint16_t>(periods);
}

std::optional<std::uint16_t> tone_divisor(std::int16_t frequency) {
  if (frequency >= kLowestFrequency) {
    return static_cast<std::uint16_t>(kDivisorDividend / static_cast<std::uint32_t>(frequency));
  }
  if (frequency == 0) return kInaudibleDivisor;
  return std::nullopt;
}

AppendResult tone_append(ToneEngine& e, std::uint8_t kind, std::int16_t frequency,
                         std::uint16_t n) {
  if (e.bytes_in_use > kRingFullAbove) return AppendResult::full;
  const std::uint16_t periods = tone_periods(n);
  const std::optional<std::uint16_t> divisor = tone_divisor(frequency);
  if (!divisor) return AppendResult::bad_frequency;
  InterruptsOff off(e.hw);
  ring_put(e, kind);
  ring_put(e, low_byte(periods));
  ring_put(e, high_byte(periods));
  ring_put(e, low_byte(*divisor));
  ring_put(e, high_byte(*divisor));
  e.bytes_in_use += kEntryBytes;
  e.pending_tones += kind;
  return AppendResult::done;
}

bool tone_busy(const ToneEngine& e) {
  return (e.pending_tones.load() | e.remaining_periods.load()) >= 2;
}

void tone_start(ToneEngine& e) {
  PcHardware& hw = e.hw;
  InterruptsOff off(hw);
  mask_irq0(hw);
  if (e.timer_hooked.exchange(1) == 0) {
    hw.vectors[kTimerVector] = {tone_tick, &e};
    // No control word for channel 0: it keeps the mode and byte order the BIOS gave it.
    port_out(hw, kPortPitChannel0, low_byte(kFastReload));
    port_out(hw, kPortPitChannel0, high_byte(kFastReload));
    // Channel 2 gets its count from tone_tick when the tone begins.
    port_out(hw, kPortPitControl, kChannel2SquareWave);
    port_out(hw, kPortSpeaker,
             static_cast<std::uint8_t>(port_in(hw, kPortSpeaker) | kSpeakerGateBit |
                                       kSpeakerDataBit));
  }
  unmask_irq0(hw);
}

void tone_stop(ToneEngine& e) {
  InterruptsOff off(e.hw);
  mask_irq0(e.hw);
  reset_engine(e);
  unmask_irq0(e.hw);
}

void tone_tick(PcHardware& hw, void* context) {
  ToneEngine& e = *static_cast<ToneEngine*>(context);
  // A real handler would enable interrupts here so that other devices are served. The timer's
  // own line stays in service until the end of interrupt below, and it is the only line this
  // machine has; the program does not run while the processor serves an interrupt.
  const bool tone_goes_on = e.remaining_periods != 0 && --e.remaining_periods != 0;
  if (!tone_goes_on) {
    if (e.bytes_in_use == 0) {
      tone_stop(e);
    } else {
      const std::uint8_t kind = ring_take(e);
      const std::uint8_t periods_low = ring_take(e);
      const std::uint8_t periods_high = ring_take(e);
      const std::uint8_t divisor_low = ring_take(e);
      const std::uint8_t divisor_high = ring_take(e);
      e.bytes_in_use -= kEntryBytes;
      if (kind != 0) --e.pending_tones;
      e.remaining_periods = static_cast<std::uint16_t>(periods_low | (periods_high << 8));
      // The speaker stays on; channel 2 takes the new pitch at the end of its half-cycle.
      port_out(hw, kPortPitChannel2, divisor_low);
      port_out(hw, kPortPitChannel2, divisor_high);
    }
  }
  e.chain_divider = static_cast<std::uint8_t>(e.chain_divider - kChainDividerStep);
  if (e.chain_divider == 0) {
    software_interrupt(hw, kSpareVector);  // the earlier handler ends the interrupt itself
  } else {
    port_out(hw, kPortPicCommand, kPicNonSpecificEoi);
  }
}

void tone_startup(ToneEngine& e, std::unique_ptr<std::uint8_t[]> block) {
  if (!block) throw ProgramError(kErrOutOfMemory);
  e.block = std::move(block);
  PcHardware& hw = e.hw;
  InterruptsOff off(hw);
  e.spare_vector_at_start = hw.vectors[kSpareVector];
  hw.vectors[kSpareVector] = hw.vectors[kTimerVector];
  reset_engine(e);
}

void tone_end(ToneEngine& e) {
  PcHardware& hw = e.hw;
  // Held off for the whole reset: here the tick runs on another thread, not between instructions.
  InterruptsOff off(hw);
  reset_engine(e);
  e.block.reset();
  hw.vectors[kSpareVector] = e.spare_vector_at_start;
}

void play_tone(ToneEngine& e, std::int16_t frequency, float duration, ToneWait& wait) {
  const ToneLength length = tone_length(duration);
  switch (length.outcome) {
    case DurationOutcome::refused:
      throw ProgramError(kErrIllegalFunctionCall);
    case DurationOutcome::stop:
      tone_stop(e);
      return;
    case DurationOutcome::nothing:
      return;
    case DurationOutcome::tone:
      break;
  }
  while (tone_busy(e)) wait.until_not_busy();
  for (;;) {
    const AppendResult result = tone_append(e, kToneKind, frequency, length.n);
    if (result == AppendResult::done) break;
    if (result == AppendResult::bad_frequency) throw ProgramError(kErrIllegalFunctionCall);
    // A full ring empties only as the ticks take entries off it.
    wait.until_room();
  }
  tone_start(e);
}

}  // namespace tone
