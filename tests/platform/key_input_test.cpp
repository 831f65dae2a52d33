// KeyInput reading real descriptors (pipes): both decoding modes, the end of input, waits.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/key_input.h"
#include "platform/terminal.h"

namespace {

using platform::InputEvent;
using platform::KeyInput;
using platform::PcKey;

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~Pipe() {
    close_write();
    close(fds_[0]);
  }
  int read_fd() const { return fds_[0]; }
  void put(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_write() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Every key until the input ends (the writing end must be closed).
std::vector<PcKey> read_all(KeyInput& input) {
  std::vector<PcKey> keys;
  PcKey key;
  while (input.read_key(&key) == InputEvent::Key) keys.push_back(key);
  return keys;
}

TEST(KeyInput, BytesModeTakesEachByteAsItsKey) {
  Pipe pipe;
  // Esc and DEL are characters here; UTF-8 reads back to code page 437, and a character
  // without a code, or a byte that is not UTF-8, stays as its bytes.
  pipe.put("a\x1b\x7f\r\n\xc3\xa9\xe2\x82\xac\xff\x1b[A");
  pipe.put("\xe2\x96");  // cut short by the end of input
  pipe.close_write();
  KeyInput input(pipe.read_fd(), KeyInput::Decode::Bytes);
  const std::vector<PcKey> expected = {
      {'a', 0x1E}, {27, 0x01}, {127, 0x0E}, {13, 0x1C}, {10, 0x1C}, {0x82, 0},
      {0xE2, 0},   {0x82, 0},  {0xAC, 0},   {0xFF, 0},  {27, 0x01}, {'[', 0x1A},
      {'A', 0x1E}, {0xE2, 0},  {0x96, 0},
  };
  EXPECT_EQ(read_all(input), expected);
  PcKey key;
  EXPECT_EQ(input.read_key(&key), InputEvent::End) << "and again on every later call";
  EXPECT_EQ(input.read_key(&key, 0), InputEvent::End);
  EXPECT_TRUE(input.at_end());
}

TEST(KeyInput, TerminalModeDecodesSequencesAndAFinalLoneEsc) {
  Pipe pipe;
  pipe.put("\x1b[A\x1bx\xc3\xa9\x1b");
  pipe.close_write();
  KeyInput input(pipe.read_fd(), KeyInput::Decode::Terminal);
  const std::vector<PcKey> expected = {{0, 72}, {0, 45}, {0x82, 0}, {27, 1}};
  EXPECT_EQ(read_all(input), expected);
  PcKey key;
  EXPECT_EQ(input.read_key(&key), InputEvent::End);
}

// A pipe is not a terminal: its keys were written by a script, so lines may end in LF or
// CR LF and an Esc right before a key's sequence is a key of its own.
TEST(KeyInput, TerminalModeOnAPipeTakesScriptedKeys) {
  Pipe pipe;
  pipe.put("x\x1b\x1bOPa\r\nb\n\x1b");
  pipe.close_write();
  KeyInput input(pipe.read_fd(), KeyInput::Decode::Terminal);
  const std::vector<PcKey> expected = {{'x', 45}, {27, 1},  {0, 59}, {'a', 30},
                                       {13, 28},  {'b', 48}, {13, 28}, {27, 1}};
  EXPECT_EQ(read_all(input), expected);
}

TEST(KeyInput, LoneEscWhileTheInputStaysOpen) {
  Pipe pipe;
  pipe.put("\x1b");
  KeyInput input(pipe.read_fd(), KeyInput::Decode::Terminal);
  PcKey key;
  ASSERT_EQ(input.read_key(&key), InputEvent::Key);
  EXPECT_EQ(key, (PcKey{27, 1}));
}

TEST(KeyInput, WaitingAndTimeouts) {
  Pipe pipe;
  KeyInput input(pipe.read_fd(), KeyInput::Decode::Terminal);
  PcKey key;
  EXPECT_FALSE(input.key_waiting());
  EXPECT_EQ(input.read_key(&key, 0), InputEvent::Timeout);
  EXPECT_EQ(input.read_key(&key, 10), InputEvent::Timeout);
  pipe.put("k");
  EXPECT_TRUE(input.key_waiting());
  EXPECT_TRUE(input.key_waiting()) << "looking does not take the key";
  ASSERT_EQ(input.read_key(&key, 0), InputEvent::Key);
  EXPECT_EQ(key, (PcKey{'k', 0x25}));
  EXPECT_FALSE(input.key_waiting());
  EXPECT_FALSE(input.at_end());
}

TEST(KeyInput, FlushOfAPipeKeepsItsData) {
  Pipe pipe;
  pipe.put("12\r");
  pipe.close_write();
  KeyInput input(pipe.read_fd(), KeyInput::Decode::Bytes);
  EXPECT_TRUE(input.key_waiting());
  input.flush();
  const std::vector<PcKey> expected = {{'1', 0x02}, {'2', 0x03}, {13, 0x1C}};
  EXPECT_EQ(read_all(input), expected);
}

TEST(KeyInput, NoCursorQueryWithoutATerminal) {
  Pipe in;
  Pipe out;
  KeyInput bytes(in.read_fd(), KeyInput::Decode::Bytes);
  EXPECT_EQ(bytes.query_cursor_position(1), std::nullopt);
  in.close_write();
  KeyInput ended(in.read_fd(), KeyInput::Decode::Terminal);
  PcKey key;
  EXPECT_EQ(ended.read_key(&key), InputEvent::End);
  EXPECT_EQ(ended.query_cursor_position(1), std::nullopt);
}

}  // namespace
