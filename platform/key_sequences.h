// The escape sequences terminals send for keys without a character, in one table. Used by the
// key decoder; not part of the interface the programs use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key_table.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace platform {

struct SequenceMatch {
  NamedKey key;
  std::uint8_t modifiers;  // modifiers the sequence itself stands for (rxvt's own forms)
};

// Looks up a sequence in its unmodified form: xterm's modifier parameter already taken out
// (CSI 1;5A is looked up as CSI A, CSI 15;2~ as CSI 15~, SS3 5P as SS3 P) and rxvt's ^ $ @
// endings turned into ~. `had_modifier_parameter` says whether such a parameter was present,
// which some sequences need (xterm sends CSI P only as CSI 1;m P).
std::optional<SequenceMatch> find_key_sequence(std::string_view canonical, KeyDialect dialect,
                                               bool had_modifier_parameter);

// The dialect for a terminal type name as in TERM ("rxvt-unicode" is Rxvt).
KeyDialect key_dialect_for_term(std::string_view term);

}  // namespace platform
