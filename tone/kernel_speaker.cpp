/*
 * Finds a kernel interface that can sound the speaker and drives it. find first tries each event
 * device in the input directory that is a character device reporting a tone and accepts a tone-0
 * event; failing that, and only when some input device in sysfs advertises a tone, it tries the
 * controlling terminal and then the listed consoles for a virtual console that accepts KIOCSOUND
 * 0. All system access goes through SpeakerCalls, so a test can supply its own calls; only the
 * system's calls register the descriptor in the atomics that silence_from_handler reads from a
 * signal handler. send skips repeating the last value, except after that handler has silenced the
 * speaker.
 */
#include "tone/kernel_speaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string_view>

#include "tone/kernel_tone_values.h"

namespace tone {

namespace {

constexpr std::string_view kEventPrefix = "event";

bool bit_set(const unsigned long* bits, unsigned bit) {
  constexpr unsigned kBitsPerLong = 8 * sizeof(unsigned long);
  // With 64-bit longs, bit 70 is word 1, shift 6.
  return (bits[bit / kBitsPerLong] >> (bit % kBitsPerLong)) & 1UL;
}

// One input event as the kernel reads it: the time is ignored on a write.
input_event tone_event(std::uint32_t hz) {
  // Zeroed so the time fields and every other field the write carries are zero.
  input_event event{};
  event.type = EV_SND;
  event.code = SND_TONE;
  event.value = static_cast<std::int32_t>(hz);
  return event;
}

// Whether a sysfs capability mask (hexadecimal words, most significant first) has `bit`.
bool mask_has_bit(const std::string& mask, unsigned bit) {
  // Only the last word matters for the few sound capabilities.
  const std::size_t space = mask.find_last_of(' ');
  // The last word follows the last space; a mask without a space is one word, so "0 6" yields "6"
  // and "6" yields "6".
  const std::string last = space == std::string::npos ? mask : mask.substr(space + 1);
  char* end = nullptr;
  const unsigned long word = std::strtoul(last.c_str(), &end, 16);
  // end moving past the start means at least one hex digit was read; the bit must lie inside the
  // word, since a larger shift is undefined. Word 0x6 has bits 1 and 2 set.
  return end != last.c_str() && bit < 8 * sizeof(unsigned long) && ((word >> bit) & 1UL) != 0;
}

class SystemSpeakerCalls final : public SpeakerCalls {
 public:
  // Empty when the directory cannot be opened; sorted so candidates are tried in name order. "."
  // and ".." come back too and fail the callers' prefix tests.
  std::vector<std::string> entries(const std::string& dir) override {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  int open_write(const std::string& path) override {
    // O_NOCTTY keeps an opened terminal from becoming the controlling one, and O_NOFOLLOW refuses
    // a symbolic link as the last path component.
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  }
  bool is_character_device(int fd) override {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
  }
  bool reports_tone(int fd) override {
    // Each array holds one bit per event type or sound code, rounded up to whole longs.
    unsigned long types[EV_MAX / (8 * sizeof(unsigned long)) + 1] = {};
    unsigned long sounds[SND_MAX / (8 * sizeof(unsigned long)) + 1] = {};
    return ::ioctl(fd, EVIOCGBIT(0, sizeof types), types) >= 0 && bit_set(types, EV_SND) &&
           ::ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), sounds) >= 0 &&
           bit_set(sounds, SND_TONE);
  }
  bool is_virtual_console(int fd) override {
    char type = 0;
    // The keyboard-type ioctl succeeds only on a kernel console, which tells a virtual console
    // apart from other terminals.
    return ::ioctl(fd, KDGKBTYPE, &type) == 0;
  }
  bool kernel_has_tone_device(const std::string& input_class_dir) override {
    for (const std::string& name : entries(input_class_dir)) {
      // Only entries whose names start with "input" are devices with a capabilities directory.
      if (name.rfind("input", 0) != 0) continue;
      std::ifstream caps(input_class_dir + "/" + name + "/capabilities/snd");
      std::string mask;
      if (std::getline(caps, mask) && mask_has_bit(mask, SND_TONE)) return true;
    }
    return false;
  }
  bool send_event_tone(int fd, std::uint32_t hz) override {
    const input_event event = tone_event(hz);
    // A short write counts as failure, since the kernel needs the whole event.
    return ::write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
  }
  bool send_console_tone(int fd, std::uint32_t argument) override {
    return ::ioctl(fd, KIOCSOUND, static_cast<unsigned long>(argument)) == 0;
  }
  void close(int fd) override { ::close(fd); }
};

// What silence_from_handler needs, set when the speaker is chosen: it runs in signal handlers.
std::atomic<int> g_silence_fd{-1};
// Holds a SpeakerInterface as an int so the atomic stays lock-free.
std::atomic<int> g_silence_interface{0};
// Set by the handler: the speaker is off whatever was sent last, so the next change is sent even
// when it repeats the last value.
std::atomic<bool> g_silenced{false};
// Built before any handler runs, so the handler only has to write it.
const input_event kOffEvent = tone_event(0);
// A signal handler may touch atomics only when they are lock-free.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

}  // namespace

void KernelSpeaker::silence_from_handler() {
  const int fd = g_silence_fd.load();
  // No speaker registered with the system's calls: nothing to silence.
  if (fd < 0) return;
  // Set before the write, so the next send resends its value even if it equals the last one.
  g_silenced = true;
  if (g_silence_interface.load() == static_cast<int>(SpeakerInterface::input_device)) {
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &kOffEvent, sizeof kOffEvent);
  } else {
    ::ioctl(fd, KIOCSOUND, 0UL);
  }
}

SpeakerPlaces SpeakerPlaces::system() {
  return {"/dev/input", "/sys/class/input", "/dev/tty", {"/dev/tty0", "/dev/console"}};
}

SpeakerCalls& system_speaker_calls() {
  static SystemSpeakerCalls calls;
  return calls;
}

std::unique_ptr<KernelSpeaker> KernelSpeaker::find(const SpeakerPlaces& places,
                                                   SpeakerCalls& calls) {
  const auto make = [&](int fd, SpeakerInterface interface, const std::string& path) {
    std::unique_ptr<KernelSpeaker> speaker(new KernelSpeaker(calls, fd, interface, path));
    return speaker;
  };
  // The input device: turned off by the first event it gets, which also tells that writes go.
  for (const std::string& name : calls.entries(places.input_dir)) {
    // Only "eventN" nodes accept input events; other entries are skipped without opening.
    if (name.rfind(kEventPrefix, 0) != 0) continue;
    const std::string path = places.input_dir + "/" + name;
    const int fd = calls.open_write(path);
    if (fd < 0) continue;
    // The cheap type check comes before the ioctls, and the tone-0 write both turns the speaker
    // off and proves that writes reach it.
    if (calls.is_character_device(fd) && calls.reports_tone(fd) && calls.send_event_tone(fd, 0)) {
      return make(fd, SpeakerInterface::input_device, path);
    }
    // A rejected candidate's descriptor is closed before the next one is opened.
    calls.close(fd);
  }
  // A console: KIOCSOUND 0 turns it off and tells that this process may use it.
  if (!calls.kernel_has_tone_device(places.input_class_dir)) return nullptr;
  // The controlling terminal is tried before the fixed console paths, in the order given.
  std::vector<std::string> consoles{places.controlling_terminal};
  consoles.insert(consoles.end(), places.consoles.begin(), places.consoles.end());
  for (const std::string& path : consoles) {
    const int fd = calls.open_write(path);
    if (fd < 0) continue;
    if (calls.is_character_device(fd) && calls.is_virtual_console(fd) &&
        calls.send_console_tone(fd, 0)) {
      return make(fd, SpeakerInterface::console_ioctl, path);
    }
    calls.close(fd);
  }
  return nullptr;
}

KernelSpeaker::KernelSpeaker(SpeakerCalls& calls, int fd, SpeakerInterface interface,
                             std::string path)
    : calls_(calls), fd_(fd), interface_(interface), path_(std::move(path)) {
  // The handler writes to the descriptor itself: only for the system's own calls.
  if (&calls_ == &system_speaker_calls()) {
    // The interface is stored before the descriptor, and the handler reads the descriptor first,
    // so a handler that sees the descriptor also sees its interface.
    g_silence_interface = static_cast<int>(interface_);
    g_silence_fd = fd_;
  }
}

KernelSpeaker::~KernelSpeaker() {
  // The speaker is turned off before its descriptor is closed.
  off();
  // Cleared only if the handler still points at this descriptor, so another speaker's registration
  // is left alone.
  if (g_silence_fd.load() == fd_ && &calls_ == &system_speaker_calls()) g_silence_fd = -1;
  calls_.close(fd_);
}

void KernelSpeaker::sound(std::uint32_t count) {
  // Each interface converts the count in its own way; a count it cannot sound gives no value and
  // sends 0, silence.
  const std::optional<std::uint32_t> value = interface_ == SpeakerInterface::input_device
                                                 ? event_value_for_count(count)
                                                 : kiocsound_value_for_count(count);
  send(value.value_or(0));
}

void KernelSpeaker::off() { send(0); }

bool KernelSpeaker::send(std::uint32_t value) {
  // After the handler ran the speaker is off, so sent_ becomes 0: a repeated nonzero tone is then
  // sent again, while a 0 is correctly skipped.
  if (g_silenced.exchange(false)) sent_ = 0;
  if (value == sent_) return true;
  const bool sent = interface_ == SpeakerInterface::input_device
                        ? calls_.send_event_tone(fd_, value)
                        : calls_.send_console_tone(fd_, value);
  // sent_ changes only on success, so a value that failed is tried again on the next call.
  if (sent) sent_ = value;
  return sent;
}

}  // namespace tone
