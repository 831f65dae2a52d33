// What Linux makes of a tone request for the PC speaker, and the request that comes nearest a
// given timer count. The pcspkr driver takes a pitch in Hz (the input event EV_SND / SND_TONE)
// and programs timer channel 2 with 1193182 / Hz, for Hz from 21 to 32766; anything else turns
// the speaker off. KIOCSOUND on a virtual console takes a count, turns it into 1193182 / count
// Hz and hands that on the same way. Both divisions truncate, so not every count can be had.
#pragma once

#include <cstdint>
#include <optional>

namespace tone {

// The kernel's tick rate for the PC speaker (PIT_TICK_RATE).
inline constexpr std::uint32_t kKernelTickRate = 1193182;
// The pitches in Hz the pcspkr driver sounds (it turns the speaker off outside them).
inline constexpr std::uint32_t kKernelLowestHz = 21;
inline constexpr std::uint32_t kKernelHighestHz = 32766;
// The counts the driver ever programs: 1193182 / 32766 and 1193182 / 21.
inline constexpr std::uint32_t kKernelSmallestCount = kKernelTickRate / kKernelHighestHz;  // 36
inline constexpr std::uint32_t kKernelLargestCount = kKernelTickRate / kKernelLowestHz;  // 56818

// The count the kernel programs for an input event's value, or nullopt for off.
std::optional<std::uint32_t> kernel_count_for_event(std::uint32_t hz);
// The count the kernel programs for a KIOCSOUND argument, or nullopt for off.
std::optional<std::uint32_t> kernel_count_for_kiocsound(std::uint32_t argument);

// The value to send for a modelled channel 2 count: the one whose conversion by the kernel gives
// that count, or the count nearest it (the larger one on a tie). Off (nullopt) for a count
// outside the counts the kernel ever sounds, such as the 18 of an inaudible tone.
std::optional<std::uint32_t> event_value_for_count(std::uint32_t count);
std::optional<std::uint32_t> kiocsound_value_for_count(std::uint32_t count);

}  // namespace tone
