#include "tone/pc_hardware.h"

namespace tone {

namespace {

// Control word fields (port 0x43): SC1 SC0 RW1 RW0 M2 M1 M0 BCD.
constexpr std::uint8_t kSelectReadBack = 3;  // SC = 11 on the 8254: read-back, not modelled
constexpr std::uint8_t kAccessLatch = 0;     // RW = 00: counter latch, not modelled (no reads)

// Port 0x61: the bits a write sets; bit 5 reads channel 2's output on the AT.
constexpr std::uint8_t kPort61WritableBits = 0x0F;
constexpr std::uint8_t kPort61Out2Bit = 0x20;

// Mode 3 splits a count N into a high half of (N + 1) / 2 and a low half of N / 2 input clocks,
// so an odd count is high one clock longer than low.
std::uint32_t half_cycle(bool out, std::uint32_t count) {
  return out ? (count + 1) / 2 : count / 2;
}

// Whether the channel's output moves. A count of 1 is not allowed in mode 3; the model holds the
// output high then.
bool runs(const PitChannel& ch) {
  return ch.mode == 3 && ch.counting && ch.gate && ch.reload >= 2;
}

void start_count(PitChannel& ch, std::uint32_t count) {
  ch.reload = count;
  ch.next_reload = 0;
  ch.counting = true;
  ch.out = true;
  ch.half_left = half_cycle(true, count);
}

void end_half_cycle(PitChannel& ch) {
  ch.out = !ch.out;
  if (ch.next_reload != 0) {
    ch.reload = ch.next_reload;
    ch.next_reload = 0;
  }
  if (ch.reload < 2) ch.out = true;
  ch.half_left = half_cycle(ch.out, ch.reload);
}

void advance(PitChannel& ch, std::uint64_t clocks) {
  while (runs(ch) && clocks >= ch.half_left) {
    clocks -= ch.half_left;
    end_half_cycle(ch);
    // Whole periods of an unchanging count bring the channel back to where it is.
    if (ch.next_reload == 0 && ch.reload >= 2 && clocks >= ch.reload) clocks %= ch.reload;
  }
  if (runs(ch)) ch.half_left -= static_cast<std::uint32_t>(clocks);
}

void write_control(PitChannel& ch, std::uint8_t value) {
  ch.access = (value >> 4) & 3;
  std::uint8_t mode = (value >> 1) & 7;
  if (mode > 5) mode -= 4;  // 6 and 7 are aliases of modes 2 and 3
  ch.mode = mode;
  // Binary counting only: the engine never asks for BCD.
  ch.high_byte_next = false;
  ch.counting = false;  // the channel waits for a count
  ch.next_reload = 0;
  ch.out = mode != 0;  // mode 0 starts low, every other mode high
}

void write_count(PitChannel& ch, std::uint8_t value) {
  std::uint32_t raw = 0;
  switch (ch.access) {
    case 1:
      raw = value;
      break;
    case 2:
      raw = static_cast<std::uint32_t>(value) << 8;
      break;
    default:
      if (!ch.high_byte_next) {
        ch.low_byte = value;
        ch.high_byte_next = true;
        return;  // a half-written count changes nothing in mode 3
      }
      ch.high_byte_next = false;
      raw = ch.low_byte | (static_cast<std::uint32_t>(value) << 8);
      break;
  }
  const std::uint32_t count = raw == 0 ? kPitFullCount : raw;
  ch.count = count;
  // The first count after a control word starts the channel (one input clock later on the chip,
  // which nothing here can tell); a count written while it runs waits for the half-cycle's end.
  if (!ch.counting) {
    start_count(ch, count);
  } else {
    ch.next_reload = count;
  }
}

// In mode 3 a low gate forces the output high and stops the count; a rising gate starts the
// count again from its reload value.
void set_gate(PitChannel& ch, bool gate) {
  if (gate == ch.gate) return;
  ch.gate = gate;
  if (!gate) {
    ch.out = true;
  } else if (ch.counting) {
    start_count(ch, ch.next_reload != 0 ? ch.next_reload : ch.reload);
  }
}

bool irq0_deliverable(const PcHardware& hw) {
  return (hw.pic.requested & ~hw.pic.mask & kIrq0Bit) != 0 && (hw.pic.in_service & kIrq0Bit) == 0;
}

void take_irq0(PcHardware& hw) {
  hw.pic.requested &= static_cast<std::uint8_t>(~kIrq0Bit);
  hw.pic.in_service |= kIrq0Bit;
  ++hw.interrupts_taken;
  software_interrupt(hw, kTimerVector);
}

}  // namespace

// The machine as the BIOS leaves it: channel 0 in mode 3 with the full count (18.2 ticks a
// second), its handler in vector 8, the timer line unmasked, the speaker off.
PcHardware::PcHardware() {
  PitChannel& ch0 = pit[0];
  ch0.mode = 3;
  ch0.access = 3;
  ch0.count = kPitFullCount;
  start_count(ch0, kPitFullCount);
  pit[2].gate = false;
  vectors[kTimerVector] = {bios_timer_tick, nullptr};
}

void port_out(PcHardware& hw, std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kPortPicCommand:
      // Only the timer line is modelled, so a non-specific EOI ends IRQ 0.
      if (value == kPicNonSpecificEoi) hw.pic.in_service &= static_cast<std::uint8_t>(~kIrq0Bit);
      break;
    case kPortPicMask:
      hw.pic.mask = value;
      break;
    case kPortPitChannel0:
    case kPortPitChannel0 + 1:
    case kPortPitChannel2:
      write_count(hw.pit[port - kPortPitChannel0], value);
      break;
    case kPortPitControl: {
      const std::uint8_t select = value >> 6;
      if (select == kSelectReadBack || ((value >> 4) & 3) == kAccessLatch) break;
      write_control(hw.pit[select], value);
      break;
    }
    case kPortSpeaker:
      hw.port61 = value & kPort61WritableBits;
      set_gate(hw.pit[2], (value & kSpeakerGateBit) != 0);
      break;
    default:
      break;
  }
}

std::uint8_t port_in(const PcHardware& hw, std::uint16_t port) {
  switch (port) {
    case kPortPicMask:
      return hw.pic.mask;
    case kPortSpeaker:
      return static_cast<std::uint8_t>(hw.port61 | (hw.pit[2].out ? kPort61Out2Bit : 0));
    default:
      return 0xFF;
  }
}

void software_interrupt(PcHardware& hw, std::uint8_t vector) {
  const InterruptVector v = hw.vectors[vector];
  if (v.handler != nullptr) v.handler(hw, v.context);
}

void bios_timer_tick(PcHardware& hw, void*) {
  if (++hw.bios_ticks == kBiosTicksPerDay) {
    hw.bios_ticks = 0;
    hw.bios_midnight = 1;
  }
  port_out(hw, kPortPicCommand, kPicNonSpecificEoi);
}

void set_time_of_day(PcHardware& hw, std::uint64_t clocks_since_midnight) {
  const std::uint64_t ticks = clocks_since_midnight / kPitFullCount;
  const auto into_period = static_cast<std::uint32_t>(clocks_since_midnight % kPitFullCount);
  hw.bios_ticks = static_cast<std::uint32_t>(ticks % kBiosTicksPerDay);
  PitChannel& ch0 = hw.pit[0];
  start_count(ch0, kPitFullCount);  // a tick is the rising edge that starts the high half
  if (into_period < ch0.half_left) {
    ch0.half_left -= into_period;
  } else {
    ch0.out = false;
    ch0.half_left = kPitFullCount - into_period;
  }
}

bool run_until_interrupt(PcHardware& hw, std::uint64_t until) {
  for (;;) {
    if (irq0_deliverable(hw)) {
      take_irq0(hw);
      return true;
    }
    if (hw.now >= until) return false;
    PitChannel& ch0 = hw.pit[0];
    std::uint64_t step = until - hw.now;
    bool rising_edge = false;
    if (runs(ch0) && ch0.half_left <= step) {
      step = ch0.half_left;
      rising_edge = !ch0.out;  // IRQ 0 follows the low-to-high edge of channel 0's output
    }
    for (PitChannel& ch : hw.pit) advance(ch, step);
    hw.now += step;
    if (rising_edge) hw.pic.requested |= kIrq0Bit;
  }
}

void run_until(PcHardware& hw, std::uint64_t until) {
  while (run_until_interrupt(hw, until)) {
  }
}

SpeakerLevel speaker_level(const PcHardware& hw) {
  constexpr std::uint8_t kOn = kSpeakerGateBit | kSpeakerDataBit;
  const PitChannel& ch2 = hw.pit[2];
  if ((hw.port61 & kOn) != kOn || !runs(ch2)) return SpeakerLevel::silent;
  return ch2.out ? SpeakerLevel::high : SpeakerLevel::low;
}

}  // namespace tone
