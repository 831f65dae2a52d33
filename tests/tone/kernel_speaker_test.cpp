// Where the sound goes: the choice of the kernel's PC speaker from what exists and what this
// process may open, and what the speaker is sent while tones play. The kernel is a fake here
// (there is no PC speaker on a build machine), modelling what the real calls answer; the real
// speaker is exercised in the QEMU rig (scripts/pc-speaker-test).
#include "tone/kernel_speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/tone/alsa_config.h"
#include "tests/tone/started_engine.h"
#include "tests/tone/stop_path.h"
#include "tone/kernel_tone_values.h"
#include "tone/sound_output.h"
#include "tone/tone_engine.h"

namespace {

using tone::KernelSpeaker;
using tone::SpeakerInterface;
using tone::SpeakerPlaces;

// A device node as the kernel would show it to this process.
struct Node {
  bool may_open = true;         // permission (the input group, root)
  bool character = true;        // a character device, not a file put there
  bool tone = false;            // an input device reporting EV_SND / SND_TONE
  bool console = false;         // a virtual console (answers KDGKBTYPE)
  bool may_kiocsound = false;   // KIOCSOUND allowed (own terminal, or CAP_SYS_TTY_CONFIG)
};

class FakeKernel final : public tone::SpeakerCalls {
 public:
  std::map<std::string, std::vector<std::string>> dirs;
  std::map<std::string, Node> nodes;
  bool has_tone_device = true;  // the pcspkr driver is bound
  std::vector<std::pair<std::string, std::uint32_t>> sent;  // device, value; in order
  std::map<int, std::string> open;  // descriptors not closed yet

  std::vector<std::string> entries(const std::string& dir) override {
    const auto d = dirs.find(dir);
    return d == dirs.end() ? std::vector<std::string>{} : d->second;
  }
  int open_write(const std::string& path) override {
    const auto n = nodes.find(path);
    if (n == nodes.end() || !n->second.may_open) return -1;
    open[next_fd_] = path;
    return next_fd_++;
  }
  bool is_character_device(int fd) override { return node(fd).character; }
  bool reports_tone(int fd) override { return node(fd).character && node(fd).tone; }
  bool is_virtual_console(int fd) override { return node(fd).console; }
  bool kernel_has_tone_device(const std::string&) override { return has_tone_device; }
  bool send_event_tone(int fd, std::uint32_t hz) override {
    if (!node(fd).tone) return false;
    sent.emplace_back(open.at(fd), hz);
    return true;
  }
  bool send_console_tone(int fd, std::uint32_t argument) override {
    if (!node(fd).console || !node(fd).may_kiocsound) return false;
    sent.emplace_back(open.at(fd), argument);
    return true;
  }
  void close(int fd) override { open.erase(fd); }

 private:
  const Node& node(int fd) { return nodes.at(open.at(fd)); }
  int next_fd_ = 10;
};

SpeakerPlaces places() {
  return {"/dev/input", "/sys/class/input", "/dev/tty", {"/dev/tty0", "/dev/console"}};
}

const Node kSpeaker{.tone = true};
const Node kKeyboard{};
const Node kVirtualConsole{.console = true, .may_kiocsound = true};
const Node kPseudoTerminal{};

TEST(KernelSpeakerChoice, WhatExistsAndMayBeOpenedDecidesWhereTheSoundGoes) {
  struct Case {
    const char* name;
    std::vector<std::string> input_entries;
    std::map<std::string, Node> nodes;
    bool has_tone_device;
    const char* chosen;  // nullptr: none, the sound goes to the sound device (or nowhere)
  };
  Node locked_speaker = kSpeaker;
  locked_speaker.may_open = false;
  Node file_named_event = kSpeaker;
  file_named_event.character = false;
  Node console_refusing = kVirtualConsole;
  console_refusing.may_kiocsound = false;
  Node locked_console = kVirtualConsole;
  locked_console.may_open = false;
  const Case cases[] = {
      {"nothing at all", {}, {}, false, nullptr},
      {"the speaker among other input devices",
       {".", "..", "by-path", "event0", "event1", "mice"},
       {{"/dev/input/event0", kKeyboard}, {"/dev/input/event1", kSpeaker}},
       true,
       "/dev/input/event1"},
      {"only the input device: a console is not tried",
       {"event3"},
       {{"/dev/input/event3", kSpeaker}, {"/dev/tty0", kVirtualConsole}},
       true,
       "/dev/input/event3"},
      {"a speaker this user may not open: the own virtual console instead",
       {"event0"},
       {{"/dev/input/event0", locked_speaker}, {"/dev/tty", kVirtualConsole}},
       true,
       "/dev/tty"},
      {"a file named like an event device is passed over",
       {"event0"},
       {{"/dev/input/event0", file_named_event}},
       true,
       nullptr},
      {"no input device (evdev not loaded): the own virtual console",
       {},
       {{"/dev/tty", kVirtualConsole}, {"/dev/tty0", kVirtualConsole}},
       true,
       "/dev/tty"},
      {"a pseudo-terminal: /dev/tty0",
       {},
       {{"/dev/tty", kPseudoTerminal}, {"/dev/tty0", kVirtualConsole}},
       true,
       "/dev/tty0"},
      {"tty0 refuses the ioctl: /dev/console",
       {},
       {{"/dev/tty", kPseudoTerminal},
        {"/dev/tty0", console_refusing},
        {"/dev/console", kVirtualConsole}},
       true,
       "/dev/console"},
      {"consoles that cannot be opened or refuse",
       {},
       {{"/dev/tty", kPseudoTerminal},
        {"/dev/tty0", locked_console},
        {"/dev/console", console_refusing}},
       true,
       nullptr},
      {"consoles, but the kernel has no tone device: nothing would sound",
       {},
       {{"/dev/tty", kVirtualConsole}, {"/dev/tty0", kVirtualConsole}},
       false,
       nullptr},
  };
  for (const Case& c : cases) {
    FakeKernel kernel;
    kernel.dirs["/dev/input"] = c.input_entries;
    kernel.nodes = c.nodes;
    kernel.has_tone_device = c.has_tone_device;
    std::unique_ptr<KernelSpeaker> speaker = KernelSpeaker::find(places(), kernel);
    if (c.chosen == nullptr) {
      EXPECT_EQ(speaker, nullptr) << c.name << ": " << (speaker ? speaker->path() : "");
      EXPECT_TRUE(kernel.open.empty()) << c.name << ": a descriptor left open";
      continue;
    }
    ASSERT_NE(speaker, nullptr) << c.name;
    EXPECT_EQ(speaker->path(), c.chosen) << c.name;
    EXPECT_EQ(speaker->interface(), std::string(c.chosen).rfind("/dev/input/", 0) == 0
                                        ? SpeakerInterface::input_device
                                        : SpeakerInterface::console_ioctl)
        << c.name;
    // Turned off right after it was chosen: a run killed before may have left it sounding.
    const std::vector<std::pair<std::string, std::uint32_t>> off{{c.chosen, 0}};
    EXPECT_EQ(kernel.sent, off) << c.name;
    EXPECT_EQ(kernel.open.size(), 1u) << c.name << ": only the chosen device stays open";
  }
}

TEST(KernelSpeaker, SendsEachChangeOnceAndTurnsOffWhenDestroyed) {
  FakeKernel kernel;
  kernel.nodes = {{"/dev/tty", kPseudoTerminal}, {"/dev/tty0", kVirtualConsole}};
  {
    std::unique_ptr<KernelSpeaker> speaker = KernelSpeaker::find(places(), kernel);
    ASSERT_NE(speaker, nullptr);
    speaker->sound(2711);
    speaker->sound(2711);
    speaker->sound(1193);
    speaker->sound(18);  // cannot sound: off
    speaker->sound(36);
  }
  const std::vector<std::pair<std::string, std::uint32_t>> expected{
      {"/dev/tty0", 0},    {"/dev/tty0", *tone::kiocsound_value_for_count(2711)},
      {"/dev/tty0", *tone::kiocsound_value_for_count(1193)}, {"/dev/tty0", 0},
      {"/dev/tty0", *tone::kiocsound_value_for_count(36)},    {"/dev/tty0", 0}};
  EXPECT_EQ(kernel.sent, expected);
  EXPECT_TRUE(kernel.open.empty());
}

// The sound output on a machine whose kernel has a speaker input device, and no sound card: the sound output's
// clock follows the system clock and sends the speaker what it should sound.
class KernelSpeakerOutput : public ::testing::Test, protected tone_test::StartedEngine {
 protected:
  KernelSpeakerOutput() {
    kernel.dirs["/dev/input"] = {"event0"};
    kernel.nodes = {{"/dev/input/event0", kSpeaker}};
  }
  const tone_test::AlsaConfig no_card{tone_test::kNoCard};
  FakeKernel kernel;
};

// The sound output with the speaker found: it follows the modelled speaker, pitch by pitch.
TEST_F(KernelSpeakerOutput, FollowsTheModelledSpeakerThroughTwoTonesAndACut) {
  {
    tone::SoundOutput output(hw, engine, KernelSpeaker::find(places(), kernel));
    ASSERT_NE(output.kernel_speaker(), nullptr);
    EXPECT_FALSE(output.has_device()) << "the sound card is not opened as well";
    tone_test::request_two_tones(output, hw, engine, 440, 1000, 2.0f);
    output.wait_silent();
    tone_test::request_tone(output, engine, 3000, 18.2f);
    // Cut once the tone has begun: the clock tells the speaker in the same locked step in which
    // the interrupt starts the tone, so once that step is over the speaker has the pitch.
    tone_test::wait_until_sounding(engine);
    { tone::InterruptsOff began(hw); }
    tone::tone_stop(engine);
    output.cut();
    output.wait_silent();
    tone::tone_end(engine);
    output.shutdown();
  }
  const std::string path = "/dev/input/event0";
  const std::vector<std::pair<std::string, std::uint32_t>> expected{
      {path, 0},   {path, *tone::event_value_for_count(2711)},
      {path, *tone::event_value_for_count(1193)}, {path, 0},
      {path, *tone::event_value_for_count(397)},  {path, 0}};
  EXPECT_EQ(kernel.sent, expected);
}

// A stop while the speaker sounds: the terminal's silence hook turns it off before the stop (the
// system's calls only; the fake sees the clock's thread turn it off), and after the continue the
// tone is not sent again; the next answer's tone is.
TEST_F(KernelSpeakerOutput, AToneSoundingAtAStopIsNotSentAgainAfterTheContinue) {
  {
    tone::SoundOutput output(hw, engine, KernelSpeaker::find(places(), kernel));
    tone_test::request_tone(output, engine, 440, 3000.0f);  // 112 s
    tone_test::wait_until_sounding(engine);
    tone_test::stop_and_continue(hw);
    output.wait_silent();
    EXPECT_EQ(engine.timer_hooked, 0);
    tone_test::request_tone(output, engine, 1000, 2.0f);
    output.wait_silent();
    tone::tone_end(engine);
    output.shutdown();
  }
  const std::string path = "/dev/input/event0";
  const std::vector<std::pair<std::string, std::uint32_t>> expected{
      {path, 0}, {path, *tone::event_value_for_count(2711)}, {path, 0},
      {path, *tone::event_value_for_count(1193)}, {path, 0}};
  EXPECT_EQ(kernel.sent, expected);
}

}  // namespace
