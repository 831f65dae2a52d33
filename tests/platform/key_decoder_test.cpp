// What real terminals send, byte for byte, and the PC key each must become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/key_sequences.h"
#include "platform/keys.h"

namespace {

using platform::KeyDecoder;
using platform::KeyDialect;
using platform::PcKey;

// One table row: a name used in failure messages, the raw bytes a terminal sends, and the keys
// expected in order. The defaults let most rows give only three fields, so a row names a dialect
// or the not_a_terminal flag only when it needs one.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<PcKey> keys;
  KeyDialect dialect = KeyDialect::Standard;
  bool not_a_terminal = false;
};

// Writes each key as " ch/scan" in decimal, so {97, 0x1E} becomes " 97/30". An empty list gives "
// (none)", so a failure still reads "got (none)" rather than ending in nothing.
std::string describe(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) text += " " + std::to_string(key.ch) + "/" + std::to_string(key.scan);
  return text.empty() ? " (none)" : text;
}

// Feeds the bytes in chunks of `chunk` (0: all at once); when the decoder is left holding an
// incomplete sequence, the short wait passes.
std::vector<PcKey> decode(const Case& c, std::size_t chunk) {
  // A fresh decoder on each call keeps any pending state from one case or chunk size out of the
  // next.
  KeyDecoder decoder;
  decoder.set_dialect(c.dialect);
  decoder.set_not_a_terminal(c.not_a_terminal);
  // The view takes its length from the std::string, so rows holding a NUL byte, such as the
  // Ctrl+Space row built with std::string(1, '\0'), are fed whole.
  const std::string_view bytes = c.bytes;
  if (chunk == 0) {
    decoder.feed(bytes);
  } else {
    // substr clamps the last piece, so five bytes fed in pieces of 2 arrive as 2, 2 and 1. This
    // splits escape sequences and UTF-8 characters across separate feed calls.
    for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) decoder.feed(bytes.substr(pos, chunk));
  }
  // The timeout models the short wait and is applied only when something is pending. A lone Esc,
  // or an Esc followed only by "[" or "O", becomes a key only through this step.
  if (decoder.incomplete()) decoder.timeout();
  // After the wait nothing may stay pending, so every row must end with its bytes fully resolved
  // into keys or dropped.
  EXPECT_FALSE(decoder.incomplete()) << c.name;
  std::vector<PcKey> keys;
  while (decoder.has_key()) keys.push_back(decoder.pop());
  return keys;
}

// Each row is decoded three times: in one feed, byte by byte, and in pairs. All three must give
// the same keys, so no result may depend on how the reads happened to split.
void run_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
      const auto keys = decode(c, chunk);
      // The piece size is named only for the split runs, so a failure shows which way of feeding
      // broke it.
      EXPECT_EQ(keys, c.keys) << c.name << (chunk == 0 ? "" : ", fed in pieces of " + std::to_string(chunk))
                              << ": got" << describe(keys) << ", want" << describe(c.keys);
    }
  }
}

// Shorthand for the dialect field, which is the fifth member in the RxvtKeys rows.
constexpr auto rxvt = KeyDialect::Rxvt;

// Plain bytes keep their character and take the US-layout scan of their key. Control codes keep
// their code but take the scan of the letter or key they are typed with. DEL and BS both become
// character 8, and a lone CR and a lone LF are told apart by character while sharing scan 0x1C.
TEST(KeyDecoder, CharactersAndControlKeys) {
  run_table({
      {"letter a", "a", {{97, 0x1E}}},
      {"letter A", "A", {{65, 0x1E}}},
      {"digit 1", "1", {{49, 0x02}}},
      {"tilde", "~", {{126, 0x29}}},
      {"space", " ", {{32, 0x39}}},
      {"Ctrl+A", "\x01", {{1, 0x1E}}},
      {"Ctrl+C arrives as a key", "\x03", {{3, 0x2E}}},
      {"Ctrl+S (flow control off)", "\x13", {{19, 0x1F}}},
      {"Ctrl+Q (flow control off)", "\x11", {{17, 0x10}}},
      {"Enter is CR", "\r", {{13, 0x1C}}},
      {"lone LF is Ctrl+Enter", "\n", {{10, 0x1C}}},
      {"Tab", "\t", {{9, 0x0F}}},
      {"Backspace as DEL (xterm, VTE, Linux console)", "\x7f", {{8, 0x0E}}},
      {"Backspace as BS (some terminals, Ctrl+Backspace)", "\x08", {{8, 0x0E}}},
      {"Ctrl+Space or Ctrl+@ is Ctrl+2", std::string(1, '\0'), {{0, 0x03}}},
      {"Ctrl+Backslash", "\x1c", {{28, 0x2B}}},
      {"Ctrl+]", "\x1d", {{29, 0x1B}}},
      {"Ctrl+^", "\x1e", {{30, 0x07}}},
      {"Ctrl+_", "\x1f", {{31, 0x0C}}},
      {"several keys in one read", "ab\r", {{97, 0x1E}, {98, 0x30}, {13, 0x1C}}},
  });
}

// Cursor, editing and function keys become character 0 with a key's scan. The number after ";"
// picks the Shift, Alt or Ctrl form. When it combines several, the rows fix the order: Alt beats
// Ctrl, Ctrl beats Shift, and 9 counts as Alt. So "\x1b[1;7D" yields 155, the same as plain
// Alt+Left.
TEST(KeyDecoder, XtermCursorEditingAndFunctionKeys) {
  run_table({
      {"Up", "\x1b[A", {{0, 72}}},
      {"Down", "\x1b[B", {{0, 80}}},
      {"Right", "\x1b[C", {{0, 77}}},
      {"Left", "\x1b[D", {{0, 75}}},
      {"Up, application cursor mode", "\x1bOA", {{0, 72}}},
      {"Left, application cursor mode", "\x1bOD", {{0, 75}}},
      {"Home", "\x1b[H", {{0, 71}}},
      {"End", "\x1b[F", {{0, 79}}},
      {"Home, application mode", "\x1bOH", {{0, 71}}},
      {"End, application mode", "\x1bOF", {{0, 79}}},
      {"Ins", "\x1b[2~", {{0, 82}}},
      {"Del", "\x1b[3~", {{0, 83}}},
      {"PgUp", "\x1b[5~", {{0, 73}}},
      {"PgDn", "\x1b[6~", {{0, 81}}},
      {"keypad 5", "\x1b[E", {{0, 76}}},
      {"F1", "\x1bOP", {{0, 59}}},
      {"F2", "\x1bOQ", {{0, 60}}},
      {"F3", "\x1bOR", {{0, 61}}},
      {"F4", "\x1bOS", {{0, 62}}},
      {"F5", "\x1b[15~", {{0, 63}}},
      {"F6", "\x1b[17~", {{0, 64}}},
      {"F7", "\x1b[18~", {{0, 65}}},
      {"F8", "\x1b[19~", {{0, 66}}},
      {"F9", "\x1b[20~", {{0, 67}}},
      {"F10", "\x1b[21~", {{0, 68}}},
      {"F11", "\x1b[23~", {{0, 133}}},
      {"F12", "\x1b[24~", {{0, 134}}},
      {"Shift+Tab", "\x1b[Z", {{0, 15}}},
      {"Shift+Up (same as Up on a PC)", "\x1b[1;2A", {{0, 72}}},
      {"Ctrl+Left", "\x1b[1;5D", {{0, 115}}},
      {"Ctrl+Right", "\x1b[1;5C", {{0, 116}}},
      {"Ctrl+Up", "\x1b[1;5A", {{0, 141}}},
      {"Ctrl+Down", "\x1b[1;5B", {{0, 145}}},
      {"Ctrl+Home", "\x1b[1;5H", {{0, 119}}},
      {"Ctrl+End", "\x1b[1;5F", {{0, 117}}},
      {"Ctrl+PgUp", "\x1b[5;5~", {{0, 132}}},
      {"Ctrl+PgDn", "\x1b[6;5~", {{0, 118}}},
      {"Ctrl+Ins", "\x1b[2;5~", {{0, 146}}},
      {"Ctrl+Del", "\x1b[3;5~", {{0, 147}}},
      {"Ctrl+Shift+Tab is Ctrl+Tab", "\x1b[1;5Z", {{0, 148}}},
      {"Alt+Up", "\x1b[1;3A", {{0, 152}}},
      {"Alt+Down", "\x1b[1;3B", {{0, 160}}},
      {"Alt+Left", "\x1b[1;3D", {{0, 155}}},
      {"Alt+Right", "\x1b[1;3C", {{0, 157}}},
      {"Alt+Home", "\x1b[1;3H", {{0, 151}}},
      {"Alt+End", "\x1b[1;3F", {{0, 159}}},
      {"Alt+PgUp", "\x1b[5;3~", {{0, 153}}},
      {"Alt+PgDn", "\x1b[6;3~", {{0, 161}}},
      {"Alt+Ins", "\x1b[2;3~", {{0, 162}}},
      {"Alt+Del", "\x1b[3;3~", {{0, 163}}},
      {"Shift+F1", "\x1b[1;2P", {{0, 84}}},
      {"Shift+F2", "\x1b[1;2Q", {{0, 85}}},
      {"Shift+F3 (no cursor report expected)", "\x1b[1;2R", {{0, 86}}},
      {"Shift+F4", "\x1b[1;2S", {{0, 87}}},
      {"Shift+F5", "\x1b[15;2~", {{0, 88}}},
      {"Shift+F10", "\x1b[21;2~", {{0, 93}}},
      {"Ctrl+F1", "\x1b[1;5P", {{0, 94}}},
      {"Ctrl+F5", "\x1b[15;5~", {{0, 98}}},
      {"Ctrl+F10", "\x1b[21;5~", {{0, 103}}},
      {"Alt+F1", "\x1b[1;3P", {{0, 104}}},
      {"Alt+F10", "\x1b[21;3~", {{0, 113}}},
      {"Shift+F11", "\x1b[23;2~", {{0, 135}}},
      {"Shift+F12", "\x1b[24;2~", {{0, 136}}},
      {"Ctrl+F11", "\x1b[23;5~", {{0, 137}}},
      {"Ctrl+F12", "\x1b[24;5~", {{0, 138}}},
      {"Alt+F11", "\x1b[23;3~", {{0, 139}}},
      {"Alt+F12", "\x1b[24;3~", {{0, 140}}},
      {"Ctrl+Shift+F1: Ctrl wins", "\x1b[1;6P", {{0, 94}}},
      {"Ctrl+Alt+Left: Alt wins", "\x1b[1;7D", {{0, 155}}},
      {"Meta+Up counts as Alt", "\x1b[1;9A", {{0, 152}}},
      {"Ctrl+F1, older xterm SS3 form", "\x1bO5P", {{0, 94}}},
      {"Shift+F2, older SS3 form", "\x1bO2Q", {{0, 85}}},
  });
}

// These older forms land on the same keys as the xterm rows. "\x1b[P" is consumed but queues
// nothing, and "\x1b[1;5~" reaches Ctrl+Home without any final letter.
TEST(KeyDecoder, Vt220AndLinuxConsoleKeys) {
  run_table({
      {"F1, VT220 style", "\x1b[11~", {{0, 59}}},
      {"F4, VT220 style", "\x1b[14~", {{0, 62}}},
      {"Home (Find)", "\x1b[1~", {{0, 71}}},
      {"End (Select)", "\x1b[4~", {{0, 79}}},
      {"Linux console F1", "\x1b[[A", {{0, 59}}},
      {"Linux console F2", "\x1b[[B", {{0, 60}}},
      {"Linux console F3", "\x1b[[C", {{0, 61}}},
      {"Linux console F4", "\x1b[[D", {{0, 62}}},
      {"Linux console F5", "\x1b[[E", {{0, 63}}},
      {"Linux console keypad 5", "\x1b[G", {{0, 76}}},
      {"Linux console Shift+F1 (F13)", "\x1b[25~", {{0, 84}}},
      {"Linux console Shift+F3 (F15)", "\x1b[28~", {{0, 86}}},
      {"Linux console Shift+F8 (F20)", "\x1b[34~", {{0, 91}}},
      {"Linux console Pause gives no key", "\x1b[P", {}},
      {"Ctrl+Home, tmux style", "\x1b[1;5~", {{0, 119}}},
      {"Ctrl+End, tmux style", "\x1b[4;5~", {{0, 117}}},
  });
}

// In the Rxvt dialect the last byte carries the modifier: "^" means Ctrl, "$" Shift and "@"
// Ctrl+Shift. Lowercase finals mean Shift or Ctrl arrows, and an extra leading Esc means Alt. The
// same bytes can differ by dialect: "\x1b[25~" is Shift+F1 (84) in the VT220 table but Shift+F3
// (86) here.
TEST(KeyDecoder, RxvtKeys) {
  run_table({
      {"F1", "\x1b[11~", {{0, 59}}, rxvt},
      {"F12", "\x1b[24~", {{0, 134}}, rxvt},
      {"Home", "\x1b[7~", {{0, 71}}, rxvt},
      {"End", "\x1b[8~", {{0, 79}}, rxvt},
      {"Shift+Up", "\x1b[a", {{0, 72}}, rxvt},
      {"Shift+Left", "\x1b[d", {{0, 75}}, rxvt},
      {"Ctrl+Up", "\x1bOa", {{0, 141}}, rxvt},
      {"Ctrl+Down", "\x1bOb", {{0, 145}}, rxvt},
      {"Ctrl+Right", "\x1bOc", {{0, 116}}, rxvt},
      {"Ctrl+Left", "\x1bOd", {{0, 115}}, rxvt},
      {"Ctrl+Ins", "\x1b[2^", {{0, 146}}, rxvt},
      {"Ctrl+Del", "\x1b[3^", {{0, 147}}, rxvt},
      {"Ctrl+PgUp", "\x1b[5^", {{0, 132}}, rxvt},
      {"Ctrl+PgDn", "\x1b[6^", {{0, 118}}, rxvt},
      {"Ctrl+Home", "\x1b[7^", {{0, 119}}, rxvt},
      {"Ctrl+End", "\x1b[8^", {{0, 117}}, rxvt},
      {"Shift+Ins", "\x1b[2$", {{0, 82}}, rxvt},
      {"Shift+Del then a key", "\x1b[3$x", {{0, 83}, {120, 0x2D}}, rxvt},
      {"Ctrl+F1", "\x1b[11^", {{0, 94}}, rxvt},
      {"Ctrl+F12", "\x1b[24^", {{0, 138}}, rxvt},
      {"Shift+F3", "\x1b[25~", {{0, 86}}, rxvt},
      {"Shift+F10", "\x1b[34~", {{0, 93}}, rxvt},
      {"Shift+F11", "\x1b[23$", {{0, 135}}, rxvt},
      {"Shift+F12", "\x1b[24$", {{0, 136}}, rxvt},
      {"Ctrl+Shift+F11: Ctrl wins", "\x1b[23@", {{0, 137}}, rxvt},
      {"Alt+Up (Esc prefix)", "\x1b\x1b[A", {{0, 152}}, rxvt},
      {"Alt+Home (Esc prefix)", "\x1b\x1b[7~", {{0, 151}}, rxvt},
      {"Alt+F1 (Esc prefix)", "\x1b\x1b[11~", {{0, 104}}, rxvt},
      {"Alt+Ctrl+Left (Esc prefix): Alt wins", "\x1b\x1bOd", {{0, 155}}, rxvt},
  });
}

// Esc followed at once by a byte becomes an Alt key with character 0. Case is ignored, so "x" and
// "X" both give 45, and a shifted digit shares its key: "!" gives the same 120 as "1". A trailing
// "[" or "O" might start a sequence, so it waits for the timeout before becoming Alt+[ or Alt+O.
// An Esc before a non-ASCII byte stays a plain Esc, and the character goes through UTF-8 decoding.
TEST(KeyDecoder, AltAndEsc) {
  run_table({
      {"lone Esc after the wait", "\x1b", {{27, 1}}},
      {"two Esc keys", "\x1b\x1b", {{27, 1}, {27, 1}}},
      {"Alt+X", "\x1bx", {{0, 45}}},
      {"Alt+Shift+X", "\x1bX", {{0, 45}}},
      {"Alt+1", "\x1b" "1", {{0, 120}}},
      {"Alt+0", "\x1b" "0", {{0, 129}}},
      {"Alt+-", "\x1b-", {{0, 130}}},
      {"Alt+=", "\x1b=", {{0, 131}}},
      {"Alt+!", "\x1b!", {{0, 120}}},
      {"Alt+;", "\x1b;", {{0, 0x27}}},
      {"Alt+Enter", "\x1b\r", {{0, 28}}},
      {"Alt+Backspace", "\x1b\x7f", {{0, 14}}},
      {"Alt+Tab", "\x1b\t", {{0, 165}}},
      {"Alt+Ctrl+A is Alt+A", "\x1b\x01", {{0, 30}}},
      {"Alt+[ after the wait", "\x1b[", {{0, 26}}},
      {"Alt+O after the wait", "\x1bO", {{0, 24}}},
      {"Esc then Alt+A", "\x1b\x1b" "a", {{27, 1}, {0, 30}}},
      {"Esc then Alt+[ after the wait", "\x1b\x1b[", {{27, 1}, {0, 26}}},
      {"Esc before a non-ASCII character", "\x1b\xc3\xa9", {{27, 1}, {130, 0}}},
  });
}

// Keys from a file or a pipe: lines may end in LF or CR LF, and an Esc right before a key's
// sequence is an Esc of its own. The same bytes at a terminal keep their terminal meaning.
TEST(KeyDecoder, KeysFromAFileOrPipe) {
  // Keys shared by many rows, named once to keep the table readable.
  constexpr PcKey kEnter{13, 28};
  constexpr PcKey kEsc{27, 1};
  constexpr PcKey kF1{0, 59};
  std::vector<Case> cases = {
      {"line feed is Enter", "a\n", {{'a', 30}, kEnter}},
      {"CR LF is one Enter", "a\r\nb", {{'a', 30}, kEnter, {'b', 48}}},
      {"CR alone is Enter", "\r", {kEnter}},
      {"LF CR is two", "\n\r", {kEnter, kEnter}},
      {"CR CR LF is two", "\r\r\n", {kEnter, kEnter}},
      {"LF LF is two", "\n\n", {kEnter, kEnter}},
      {"CR, a key, LF is two", "\r\x1b[A\n", {kEnter, {0, 72}, kEnter}},
      {"Esc Esc O P is Esc and F1", "\x1b\x1bOP", {kEsc, kF1}},
      {"Esc Esc [ A is Esc and Up", "\x1b\x1b[A", {kEsc, {0, 72}}},
      {"edit, Esc, F1, Esc", "x\x1b\x1bOP\x1b", {{'x', 45}, kEsc, kF1, kEsc}},
      {"Esc Esc is two Esc keys", "\x1b\x1b", {kEsc, kEsc}},
      {"Alt forms stay otherwise", "\x1bx\x1b\r", {{0, 45}, {0, 28}}},
  };
  // The rows are written without the flag and it is set here for all of them, so the table stays
  // short.
  for (Case& c : cases) c.not_a_terminal = true;
  run_table(cases);
  // The same kinds of bytes at a terminal keep their terminal meaning. LF is character 10 on the
  // Enter key, and Esc Esc O P merges into one Alt+F1 instead of Esc and F1.
  run_table({
      {"at a terminal LF is Ctrl+Enter", "\n", {{10, 28}}},
      {"at a terminal CR LF is Enter, Ctrl+Enter", "\r\n", {kEnter, {10, 28}}},
      {"at a terminal Esc Esc O P is Alt+F1", "\x1b\x1bOP", {{0, 104}}},
  });
}

// Each UTF-8 character that has a code page 437 byte becomes that byte with scan 0. Characters
// without one, stray or invalid bytes, overlong forms and surrogates give no key, and they never
// swallow the ASCII that follows. A lead byte cut off by "a" still lets "a" through, and a partial
// character still pending at the wait is dropped.
TEST(KeyDecoder, Utf8BecomesCodePage437) {
  run_table({
      {"e acute", "\xc3\xa9", {{0x82, 0}}},
      {"light shade", "\xe2\x96\x91", {{0xB0, 0}}},
      {"pound sign", "\xc2\xa3", {{0x9C, 0}}},
      {"Greek beta read as sharp s", "\xce\xb2", {{0xE1, 0}}},
      {"no-break space", "\xc2\xa0", {{0xFF, 0}}},
      {"smiling face glyph is character 1 typed without its key", "\xe2\x98\xba", {{1, 0}}},
      {"euro sign has no code: dropped", "\xe2\x82\xac", {}},
      {"emoji has no code: dropped", "\xf0\x9f\x98\x80", {}},
      {"characters around one without a code", "a\xe2\x82\xac" "b", {{97, 0x1E}, {98, 0x30}}},
      {"stray continuation byte dropped", "\x80" "a", {{97, 0x1E}}},
      {"byte that is never UTF-8 dropped", "\xff", {}},
      {"overlong form dropped", "\xc0\xaf", {}},
      {"UTF-16 surrogate dropped", "\xed\xa0\x80", {}},
      {"character broken off by another", "\xc3" "a", {{97, 0x1E}}},
      {"character cut short by the wait", "\xe2\x96", {}},
  });
}

// An unknown or unwanted sequence is consumed up to its final byte and gives no key, while later
// bytes decode normally. After "\x1b[M" the three raw bytes " !!" are taken as part of the report,
// leaving only "z". A CR or Esc inside a sequence abandons it and is then decoded itself. A
// hundred digits of parameters still end cleanly at "~".
TEST(KeyDecoder, UnknownAndBrokenSequencesAreSwallowedWhole) {
  run_table({
      {"unknown tilde key", "\x1b[99~", {}},
      {"unknown tilde key then a letter", "\x1b[99~a", {{97, 0x1E}}},
      {"device attributes answer", "\x1b[?1;2c", {}},
      {"SGR mouse report", "\x1b[<0;10;5M", {}},
      {"X10 mouse report with raw bytes", "\x1b[M !!z", {{122, 0x2C}}},
      {"modifyOtherKeys form", "\x1b[27;5;9~", {}},
      {"bracketed paste marker", "\x1b[200~", {}},
      {"intermediate byte", "\x1b[1 q", {}},
      {"unknown SS3 key", "\x1bOz", {}},
      {"Linux console form of an unknown key", "\x1b[[Z", {}},
      {"unexpected cursor report", "\x1b[12;40R", {}},
      {"sequence broken off by Enter", "\x1b[1;\r", {{13, 0x1C}}},
      {"sequence broken off by Esc", "\x1b[1\x1b[B", {{0, 80}}},
      {"SS3 broken off by Enter", "\x1bO\r", {{13, 0x1C}}},
      {"unfinished sequence cut short by the wait", "\x1b[1;5", {}},
      {"endless parameters, then a key", "\x1b[" + std::string(100, '1') + "~x", {{120, 0x2D}}},
  });
}

// This feeds one byte at a time through the single-byte overload. Each of the five bytes leaves
// the sequence pending with nothing queued, and "D" then completes it as Ctrl+Left (115).
TEST(KeyDecoder, SplitReadsWaitForTheRest) {
  KeyDecoder decoder;
  for (const char byte : std::string_view{"\x1b[1;5"}) {
    decoder.feed(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(decoder.incomplete());
    EXPECT_FALSE(decoder.has_key());
  }
  decoder.feed('D');
  EXPECT_FALSE(decoder.incomplete());
  EXPECT_EQ(decoder.pop(), (PcKey{0, 115}));

  // The wait passed between Esc and a letter: two keys, not Alt.
  decoder.feed(0x1b);
  // Once the wait has passed, the pending Esc is already its own key, so the "x" that follows
  // cannot merge with it into Alt+X.
  decoder.timeout();
  decoder.feed('x');
  EXPECT_EQ(decoder.pop(), (PcKey{27, 1}));
  EXPECT_EQ(decoder.pop(), (PcKey{120, 0x2D}));
  EXPECT_FALSE(decoder.has_key());
  // Popping an empty queue returns {0, 0} rather than failing.
  EXPECT_EQ(decoder.pop(), (PcKey{0, 0})) << "nothing queued";
}

// While a report is expected, "\x1b[12;40R" is kept as the pair {12, 40} and the keys on either
// side still arrive. take_cursor_report hands it out once. With expecting off, a sequence ending
// in "R" is a key again: "\x1b[1;2R" decodes as Shift+F3.
TEST(KeyDecoder, CursorReportsWhileExpected) {
  KeyDecoder decoder;
  decoder.expect_cursor_report(true);
  decoder.feed(std::string_view{"a\x1b[12;40Rb"});
  EXPECT_EQ(decoder.take_cursor_report(), (std::pair{12, 40}));
  EXPECT_EQ(decoder.take_cursor_report(), std::nullopt) << "taken once";
  EXPECT_EQ(decoder.pop(), (PcKey{97, 0x1E}));
  EXPECT_EQ(decoder.pop(), (PcKey{98, 0x30}));
  decoder.expect_cursor_report(false);
  decoder.feed(std::string_view{"\x1b[1;2R"});
  EXPECT_EQ(decoder.take_cursor_report(), std::nullopt);
  EXPECT_EQ(decoder.pop(), (PcKey{0, 86})) << "Shift+F3 again";
}

// reset drops both the queued "a" and "b" and the pending "\x1b[". Without dropping the prefix,
// the next "A" would finish it as Up instead of arriving as a letter.
TEST(KeyDecoder, ResetForgetsEverything) {
  KeyDecoder decoder;
  decoder.feed(std::string_view{"ab\x1b["});
  decoder.reset();
  EXPECT_FALSE(decoder.has_key());
  EXPECT_FALSE(decoder.incomplete());
  decoder.feed('A');
  EXPECT_EQ(decoder.pop(), (PcKey{65, 0x1E})) << "not the end of a sequence";
}

// Both the plain "rxvt" name and the longer rxvt-unicode name select the Rxvt dialect. xterm,
// linux and the empty name all fall back to Standard.
TEST(KeyDialect, FromTerm) {
  EXPECT_EQ(platform::key_dialect_for_term("rxvt-unicode-256color"), KeyDialect::Rxvt);
  EXPECT_EQ(platform::key_dialect_for_term("rxvt"), KeyDialect::Rxvt);
  EXPECT_EQ(platform::key_dialect_for_term("xterm-256color"), KeyDialect::Standard);
  EXPECT_EQ(platform::key_dialect_for_term("linux"), KeyDialect::Standard);
  EXPECT_EQ(platform::key_dialect_for_term(""), KeyDialect::Standard);
}

// Shifted and unshifted characters on one key share its scan, such as "1" and "!" on 0x02, and
// control codes take the scan of their letter. 127 is Ctrl+Backspace on 0x0E and 0 is Ctrl+2 on
// 0x03. Bytes above 127 get scan 0, the Alt+keypad case.
TEST(KeyForChar, UsLayoutScanCodes) {
  struct Case {
    int ch;
    int scan;
    const char* name;
  };
  const Case cases[] = {
      {'a', 0x1E, "a"},        {'A', 0x1E, "A"},         {1, 0x1E, "Ctrl+A"},
      {'z', 0x2C, "z"},        {26, 0x2C, "Ctrl+Z"},     {'q', 0x10, "q"},
      {'m', 0x32, "m"},        {13, 0x1C, "Enter"},      {10, 0x1C, "Ctrl+Enter"},
      {27, 0x01, "Esc"},       {8, 0x0E, "Backspace"},   {127, 0x0E, "Ctrl+Backspace"},
      {9, 0x0F, "Tab"},        {' ', 0x39, "space"},     {'1', 0x02, "1"},
      {'!', 0x02, "!"},        {'0', 0x0B, "0"},         {')', 0x0B, ")"},
      {'-', 0x0C, "-"},        {'_', 0x0C, "_"},         {'=', 0x0D, "="},
      {'+', 0x0D, "+"},        {'[', 0x1A, "["},         {'}', 0x1B, "}"},
      {';', 0x27, ";"},        {'"', 0x28, "quote"},     {'`', 0x29, "backquote"},
      {'\\', 0x2B, "backslash"}, {'|', 0x2B, "bar"},     {',', 0x33, ","},
      {'>', 0x34, ">"},        {'?', 0x35, "?"},         {0, 0x03, "Ctrl+2"},
      {0x82, 0, "e acute (Alt+keypad)"}, {0xFF, 0, "255 (Alt+keypad)"},
  };
  // The character and the scan are checked separately, so a failure shows which of the two
  // differs.
  for (const Case& c : cases) {
    const PcKey key = platform::key_for_char(static_cast<std::uint8_t>(c.ch));
    EXPECT_EQ(key.ch, c.ch) << c.name;
    EXPECT_EQ(key.scan, c.scan) << c.name;
  }
}

}  // namespace
