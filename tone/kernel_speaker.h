// The PC speaker through the Linux kernel, where the machine has one this user may sound: the
// pcspkr driver's input device (events EV_SND / SND_TONE, value in Hz) or the ioctl KIOCSOUND on
// a virtual console (argument a count). Chosen once at start-up; the owner of the descriptor.
//
// The places looked at are a seam (SpeakerPlaces), and so are the calls made on them
// (SpeakerCalls), so that a test decides what exists and what may be opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tone {

// Where a speaker may be found. Only these are ever opened.
struct SpeakerPlaces {
  std::string input_dir;             // its entries named event<N> are the input devices
  std::string input_class_dir;       // sysfs: tells whether the kernel has a tone device at all
  std::string controlling_terminal;  // the process's own terminal
  std::vector<std::string> consoles;  // the consoles tried after it, in order
  // /dev/input, /sys/class/input, /dev/tty, then /dev/tty0 and /dev/console.
  static SpeakerPlaces system();
  // Nowhere: the sound goes to the sound device (for tests of that path).
  static SpeakerPlaces none() { return {}; }
};

enum class SpeakerInterface { input_device, console_ioctl };

// The kernel calls the choice and the speaker make. Each answers false (or -1) where the call
// fails, for whatever reason: a device that cannot be had is passed over quietly.
class SpeakerCalls {
 public:
  virtual ~SpeakerCalls() = default;
  // Entry names of a directory, sorted; none when it cannot be read.
  virtual std::vector<std::string> entries(const std::string& dir) = 0;
  // Opens write-only, without following a final symbolic link and without becoming the
  // controlling terminal; the descriptor, or -1.
  virtual int open_write(const std::string& path) = 0;
  virtual bool is_character_device(int fd) = 0;
  // An input device that reports EV_SND with SND_TONE.
  virtual bool reports_tone(int fd) = 0;
  // A Linux virtual console (it answers KDGKBTYPE).
  virtual bool is_virtual_console(int fd) = 0;
  // Whether the kernel has an input device that reports SND_TONE (the pcspkr driver bound),
  // from sysfs: KIOCSOUND succeeds on a console whether or not anything sounds.
  virtual bool kernel_has_tone_device(const std::string& input_class_dir) = 0;
  virtual bool send_event_tone(int fd, std::uint32_t hz) = 0;
  virtual bool send_console_tone(int fd, std::uint32_t argument) = 0;
  virtual void close(int fd) = 0;
};

// The system's own calls.
SpeakerCalls& system_speaker_calls();

class KernelSpeaker {
 public:
  // The first speaker this process may sound, in the order: an input device under
  // places.input_dir that reports SND_TONE (a character device, opened write-only); KIOCSOUND
  // on the controlling terminal when it is a virtual console; KIOCSOUND on each of the
  // consoles that can be opened and allows it. The console ways need the kernel to have a tone
  // device. Null when there is none. The speaker is off when it is handed back (a run killed
  // before may have left it sounding).
  static std::unique_ptr<KernelSpeaker> find(const SpeakerPlaces& places, SpeakerCalls& calls);
  // Turns off the speaker found with the system's calls, if one lives: async-signal-safe (a
  // write or an ioctl on a descriptor kept in lock-free atomics), for the terminal's silence
  // hook, which runs first on every way the program ends or stops.
  static void silence_from_handler();
  ~KernelSpeaker();
  KernelSpeaker(const KernelSpeaker&) = delete;
  KernelSpeaker& operator=(const KernelSpeaker&) = delete;

  SpeakerInterface interface() const { return interface_; }
  const std::string& path() const { return path_; }

  // Sounds a square wave of timer channel 2's `count` as nearly as the kernel can, or turns
  // the speaker off for a count it cannot sound. Nothing is sent when nothing changes.
  void sound(std::uint32_t count);
  void off();

 private:
  KernelSpeaker(SpeakerCalls& calls, int fd, SpeakerInterface interface, std::string path);
  bool send(std::uint32_t value);  // 0 = off

  SpeakerCalls& calls_;
  int fd_;
  SpeakerInterface interface_;
  std::string path_;
  std::uint32_t sent_ = 0;  // the value last sent; 0 = off
};

}  // namespace tone
